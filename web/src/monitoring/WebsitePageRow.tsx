import { useMemo, useState } from 'preact/hooks';
import { errorText } from '../api/errors';
import { GeographicPanel } from '../geographic/GeographicPanel';
import { useAction } from '../loading/use-action';
import { runMonitorAction } from './monitor-action-client';
import { checkButtonLabel, monitorMenuItems, pageState, pageTitle, timeCell, websitePageBadge } from './monitor-rules';
import { MonitorActionDialog } from './MonitorActionDialog';
import type { MonitorAction } from './monitored-page-records';
import { MonitorDetail, MonitorRow } from './MonitorRow';
import type { OverflowMenuItem } from './OverflowMenu';
import { PageHistory } from './PageHistory';
import type { DiscoveredPage } from './website-records';
import { lastRetainedChange } from './website-rules';

export interface WebsitePageRowProps {
  page: DiscoveredPage;
  companyName: string;
  busy: boolean;
  capturing: string | null;
  checking: string | null;
  companyId: string;
  host: string;
  historyKey: number;
  canManage: boolean;
  companyArchived: boolean;
  onOpenChange: (changeId: string) => void;
  onChanged: () => void;
  onError: (message: string | null) => void;
  onBaseline: (address: string) => void;
  onCheck: (address: string) => void;
}

type OpenPanel = 'history' | 'geographic' | null;

export function WebsitePageRow(props: WebsitePageRowProps) {
  const { page, busy } = props;
  const [open, setOpen] = useState<OpenPanel>(null);
  const [pending, setPending] = useState<MonitorAction | null>(null);
  const save = useAction();
  const saving = save.busy;
  const state = pageState(page);
  const hasBaseline = Boolean(page.baseline);
  const checking = props.capturing === page.url || props.checking === page.url;
  const monitoring = state === 'active' && !props.companyArchived;
  const monitorId = page.monitorId ?? null;
  const title = pageTitle(page.url, page.classification);

  const toggle = (panel: 'history' | 'geographic') => {
    setPending(null);
    setOpen((current) => (current === panel ? null : panel));
  };

  const menuItems = useMemo((): OverflowMenuItem[] => {
    const specs = monitorMenuItems({
      canManage: props.canManage && monitorId !== null,
      state,
      hasBaseline,
      companyArchived: props.companyArchived,
      geographic: monitorId !== null,
      monitoring,
      historyLabel: 'Check History',
      saving: busy || saving,
    });
    return specs.map((spec) => ({
      ...spec,
      onSelect: () => {
        if (spec.id === 'history' || spec.id === 'geographic') toggle(spec.id);
        else {
          setOpen(null);
          setPending(spec.id);
        }
      },
    }));
  }, [props.canManage, monitorId, state, hasBaseline, props.companyArchived, monitoring, busy, saving]);

  // The row's own action: its failure goes to the panel's error line, and the dialog stays open.
  function confirm(action: MonitorAction, url: string | undefined) {
    if (monitorId === null) return;
    void save.run(
      true,
      async ({ step }) => {
        props.onError(null);
        await step(runMonitorAction(props.companyId, monitorId, action, url ?? ''));
        setPending(null);
        props.onChanged();
      },
      (failure) => {
        props.onError(errorText(failure, 'The monitored page could not be updated.'));
        return null;
      },
    );
  }

  const primary =
    state === 'active'
      ? {
          label: checkButtonLabel(checking, page.lastResult === 'error'),
          disabled: busy || saving,
          onClick: () => (hasBaseline ? props.onCheck(page.url) : props.onBaseline(page.url)),
        }
      : undefined;

  return (
    <li class="monitor-item">
      <MonitorRow
        title={title}
        url={page.url}
        company={props.companyName}
        badge={websitePageBadge(state, hasBaseline, checking, page.lastResult)}
        note={props.companyArchived ? 'Company archived' : undefined}
        lastCheck={timeCell(page.lastCheckedAt, 'Not yet')}
        lastChange={timeCell(lastRetainedChange(page), 'None yet')}
        historyOpen={open === 'history'}
        onOpenHistory={() => toggle('history')}
        primary={primary}
        menuItems={menuItems}
      />
      {(pending || open) && (
        <MonitorDetail>
          {pending ? (
            <MonitorActionDialog
              key={pending}
              action={pending}
              saving={saving}
              onConfirm={(url) => confirm(pending, url)}
              onCancel={() => setPending(null)}
            />
          ) : open === 'history' ? (
            <PageHistory
              companyId={props.companyId}
              host={props.host}
              page={page.url}
              reloadKey={props.historyKey}
              onOpenChange={props.onOpenChange}
            />
          ) : (
            monitorId !== null && (
              <div class="monitor-geographic">
                <button type="button" class="quiet-button" onClick={() => setOpen(null)}>
                  Close Geographic Capture
                </button>
                <GeographicPanel monitor={{ id: monitorId, url: page.url, active: monitoring }} />
              </div>
            )
          )}
        </MonitorDetail>
      )}
    </li>
  );
}
