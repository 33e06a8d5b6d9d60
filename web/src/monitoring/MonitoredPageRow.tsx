import { memoRow } from './memo-row';
import { useMemo, useRef, useState } from 'preact/hooks';
import { MonitorActionDialog } from './MonitorActionDialog';
import { MonitorDetail, MonitorRow } from './MonitorRow';
import {
  checkButtonLabel,
  monitorBadge,
  monitorMenuItems,
  pageState,
  pageTitle,
  timeCell,
  type MenuItemId,
} from './monitor-rules';
import type { MonitorAction, MonitoredPage, QueueAction } from './monitored-page-records';
import type { OverflowMenuItem } from './OverflowMenu';
import { GeographicPanel } from '../geographic/GeographicPanel';
import { CheckHistoryDialog } from './CheckHistoryDialog';

export interface MonitoredPageRowProps {
  page: MonitoredPage;
  canManage: boolean;
  saving: boolean;
  historyOpen: boolean;
  geographicOpen: boolean;
  onToggleHistory: (pageId: string) => void;
  onToggleGeographic: (pageId: string) => void;
  onQueue: (action: QueueAction, pageId: string) => void;
  // Settles once the action has ended, in success or failure.
  onPageAction: (page: MonitoredPage, action: MonitorAction, url: string) => Promise<void>;
  onOpenChange: (changeId: string) => void;
}

function rowNote(page: MonitoredPage): string | undefined {
  const parts: string[] = [];
  if (page.companyArchived) parts.push('Company archived');
  if ((page.status === 'failed' || page.status === 'skipped') && page.message) parts.push(page.message);
  return parts.length > 0 ? parts.join(' · ') : undefined;
}

function MonitoredPageRowView(props: MonitoredPageRowProps) {
  const { page, canManage, saving } = props;
  // The pending action is the row's own, so a poll that re-renders the list keeps it.
  const [pending, setPending] = useState<{ action: MonitorAction } | null>(null);
  const latestRef = useRef(props);
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  latestRef.current = props;
  const title = pageTitle(page.url, page.pageClassification);
  const state = pageState(page);

  const menuItems = useMemo((): OverflowMenuItem[] => {
    const specs = monitorMenuItems({
      canManage,
      state,
      hasBaseline: page.hasBaseline,
      companyArchived: page.companyArchived === true,
      geographic: true,
      monitoring: page.active,
      historyLabel: 'Capture History',
      saving,
    });
    const run = (id: MenuItemId) => {
      const current = latestRef.current;
      if (id === 'history') current.onToggleHistory(current.page.id);
      else if (id === 'geographic') current.onToggleGeographic(current.page.id);
      else setPending({ action: id });
    };
    return specs.map((spec) => ({ ...spec, onSelect: () => run(spec.id) }));
  }, [canManage, state, page.hasBaseline, page.companyArchived, page.active, saving]);

  const primary = page.active
    ? {
        label: checkButtonLabel(page.busy, page.status === 'failed'),
        disabled: saving || !canManage || page.eligible !== true || page.busy,
        onClick: () => props.onQueue(page.hasBaseline ? 'check' : 'baseline', page.id),
      }
    : undefined;

  function confirm(chosen: { action: MonitorAction }, url: string | undefined) {
    void props.onPageAction(page, chosen.action, url ?? '').finally(() => {
      setPending((current) => (current === chosen ? null : current));
    });
  }

  const hasDetail = pending !== null || props.historyOpen || props.geographicOpen;
  return (
    <li class="monitor-item">
      <MonitorRow
        title={title}
        url={page.url}
        company={page.companyName}
        badge={monitorBadge(page)}
        note={rowNote(page)}
        lastCheck={timeCell(page.lastCheckedAt, 'Not yet')}
        lastChange={timeCell(page.lastChangeAt, 'None yet')}
        historyOpen={props.historyOpen}
        onOpenHistory={() => props.onToggleHistory(page.id)}
        primary={primary}
        menuItems={menuItems}
      />
      {hasDetail && (
        <MonitorDetail>
          {pending && (
            <MonitorActionDialog
              key={pending.action}
              action={pending.action}
              saving={saving}
              onConfirm={(url) => confirm(pending, url)}
              onCancel={() => setPending(null)}
            />
          )}
          {props.historyOpen && (
            <CheckHistoryDialog
              subscriptionId={page.id}
              url={page.url}
              onClose={() => props.onToggleHistory(page.id)}
              onOpenChange={props.onOpenChange}
            />
          )}
          {props.geographicOpen && (
            <div class="monitor-geographic">
              <button type="button" class="quiet-button" onClick={() => props.onToggleGeographic(page.id)}>
                Close Geographic Capture
              </button>
              <GeographicPanel monitor={{ id: page.id, url: page.url, active: page.active }} />
            </div>
          )}
        </MonitorDetail>
      )}
    </li>
  );
}

export const MonitoredPageRow = memoRow(MonitoredPageRowView);
