import { useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { HelpLink } from '../help/HelpLink';
import { useOrganizationKey } from '../loading/organization-key';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { useStateFor } from '../loading/use-state-for';
import { keepEqualRows } from './keep-equal-rows';
import { runMonitorAction } from './monitor-action-client';
import {
  actionNotices,
  countByState,
  emptyFilterTexts,
  matchesSearch,
  pageState,
  pageTitle,
  slotOverLimitText,
} from './monitor-rules';
import type {
  MonitorAction,
  MonitoredPage,
  MonitoringSnapshot,
  PageState,
  QueueAction,
} from './monitored-page-records';
import { MonitoredPageRow } from './MonitoredPageRow';
import { loadMonitoringSnapshot, loadSlotFigures, queueFallback, queueMonitoring } from './monitoring-client';
import { MonitorColumns } from './MonitorRow';
import { MonitorToolbar } from './MonitorToolbar';
import './monitoring.css';

const pollMs = 5000;
const pageId = (page: MonitoredPage) => page.id;
const noneOpen = { history: null as string | null, geographic: null as string | null };

// A poll that brings the same pages again keeps the snapshot shown, so no row is drawn again.
function keepSnapshot(shown: MonitoringSnapshot, loaded: MonitoringSnapshot): MonitoringSnapshot {
  const pages = keepEqualRows(shown.pages, loaded.pages, pageId);
  return pages === shown.pages && shown.canManage === loaded.canManage ? shown : { canManage: loaded.canManage, pages };
}

export interface MonitoredPagesScreenProps {
  onOpenChange: (changeId: string) => void;
}

export function MonitoredPagesScreen({ onOpenChange }: MonitoredPagesScreenProps) {
  const organizationKey = useOrganizationKey();
  // Every load asks the service afresh: a reload after an action must not be answered by a
  // request that started before the action.
  const snapshot = useLoad(
    'snapshot',
    (signal) => loadMonitoringSnapshot(signal, true),
    'Monitoring could not be loaded.',
    {
      poll: { every: pollMs },
      keep: keepSnapshot,
    },
  );
  // A success of the poll clears the error line, a failure sets it; an action clears it too.
  const action = useAction(snapshot);
  const saving = action.busy;
  const [filter, setFilter] = useState<PageState>('active');
  const [open, setOpened] = useStateFor(organizationKey, noneOpen);

  const current = snapshot.state.status === 'ready' ? snapshot.state.data : null;
  const pages = current?.pages ?? null;
  const pageCount = pages?.length;
  const error = action.error ?? (snapshot.state.status === 'error' ? snapshot.state.message : snapshot.failure);

  // Slot figures: on entry, on a new organization, and whenever the number of pages changes. The
  // count of the first snapshot is the entry's, which its request already covers.
  const [entryCount, setEntryCount] = useStateFor<number | undefined>(snapshot.key, undefined);
  useLayoutEffect(() => {
    if (entryCount === undefined && pageCount !== undefined) setEntryCount(pageCount);
  });
  const slotsKey = pageCount === undefined || pageCount === (entryCount ?? pageCount) ? 'entry' : `pages ${pageCount}`;
  const slots = useLoad(slotsKey, loadSlotFigures, '', { scope: 'slots' });
  const figures = slots.state.status === 'ready' ? slots.state.data : undefined;

  // The search belongs to the list of page ids it was typed over.
  const idsKey = useMemo(() => (pages ? pages.map(pageId).join('\n') : ''), [pages]);
  const [search, setSearch] = useStateFor(idsKey, '');

  const counts = useMemo(() => countByState(pages ?? []), [pages]);
  const shown = useMemo(
    () =>
      (pages ?? []).filter(
        (page) =>
          pageState(page) === filter &&
          matchesSearch(search, [page.companyName, page.url, pageTitle(page.url, page.pageClassification)]),
      ),
    [pages, filter, search],
  );
  const candidates = useMemo(
    () => (pages ?? []).filter((page) => page.active && page.eligible === true && !page.busy),
    [pages],
  );
  const newCandidates = candidates.filter((page) => !page.hasBaseline).length;
  const canManage = current?.canManage === true;

  const queue = (kind: QueueAction, monitorId?: string) =>
    action.run(
      true,
      async ({ step, say }) => {
        const result = await step(queueMonitoring(kind, monitorId));
        say(result && `${result.queued} queued, ${result.skipped} skipped.`);
        void snapshot.reload();
      },
      queueFallback,
    );

  const pageAction = (page: MonitoredPage, chosen: MonitorAction, url: string) =>
    action.run(
      true,
      async ({ step, say }) => {
        await step(runMonitorAction(page.companyId, page.id, chosen, url));
        say(actionNotices[chosen]);
        void snapshot.reload();
      },
      'The monitored page could not be updated.',
    );

  // Rows get callbacks that never change, so an unchanged row is skipped on every poll.
  const latestRef = useRef({ queue, pageAction, onOpenChange, setOpened });
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  latestRef.current = { queue, pageAction, onOpenChange, setOpened };
  const rowCallbacks = useMemo(
    () => ({
      onToggleHistory: (id: string) =>
        latestRef.current.setOpened((previous) => ({ history: previous.history === id ? null : id, geographic: null })),
      onToggleGeographic: (id: string) =>
        latestRef.current.setOpened((previous) => ({
          history: null,
          geographic: previous.geographic === id ? null : id,
        })),
      onQueue: (kind: QueueAction, id: string) => void latestRef.current.queue(kind, id),
      onPageAction: async (page: MonitoredPage, chosen: MonitorAction, url: string) => {
        await latestRef.current.pageAction(page, chosen, url);
      },
      onOpenChange: (changeId: string) => latestRef.current.onOpenChange(changeId),
    }),
    [],
  );

  const overLimit = figures ? slotOverLimitText(figures.used, figures.allowance) : null;

  return (
    <section class="monitored-pages">
      <header class="page-head">
        <div>
          <h1>Monitored Pages</h1>
          <p>
            Pages this workspace is watching. Each check uses one capture, then waits five minutes.{' '}
            <HelpLink articleId="pausing-and-archiving">Pausing and archiving</HelpLink>
          </p>
        </div>
      </header>
      {overLimit && (
        <p class="monitor-line is-over-limit" role="status">
          {overLimit}
        </p>
      )}
      {error && (
        <p class="monitor-line is-error" role="alert">
          {error}
        </p>
      )}
      {action.notice && (
        <p class="monitor-line is-notice" role="status">
          {action.notice}
        </p>
      )}
      {current && (
        <p class="monitor-summary" aria-live="polite">
          <span>{counts.active} active</span>
          <span>{counts.paused} paused</span>
          <span>{counts.archived} archived</span>
          {figures === null && <span>Slot limit unavailable</span>}
          {figures && (
            <span class={figures.used > figures.allowance ? 'is-over' : undefined}>
              {figures.used.toLocaleString()} / {figures.allowance.toLocaleString()} slots
            </span>
          )}
        </p>
      )}
      {current && current.pages.length > 0 && (
        <MonitorToolbar
          searchLabel="Search pages or companies"
          search={search}
          onSearch={setSearch}
          counts={counts}
          filter={filter}
          onFilter={setFilter}
        >
          <div class="monitor-bulk">
            <button
              type="button"
              class="quiet-button"
              title="Capture the first check for pages that do not have one yet."
              disabled={saving || !canManage || newCandidates === 0}
              onClick={() => void queue('baseline')}
            >
              Check new pages ({newCandidates})
            </button>
            <button
              type="button"
              class="primary-button"
              disabled={saving || !canManage || candidates.length === 0}
              onClick={() => void queue('check')}
            >
              Check all now
            </button>
          </div>
        </MonitorToolbar>
      )}
      {!current && !error && <p class="monitor-empty">Loading monitored pages…</p>}
      {current && current.pages.length === 0 && (
        <p class="monitor-empty">Add monitored pages from a company’s website to start capturing evidence.</p>
      )}
      {current && current.pages.length > 0 && shown.length === 0 && (
        <p class="monitor-empty">{counts[filter] === 0 ? emptyFilterTexts[filter] : 'No pages match this search.'}</p>
      )}
      {shown.length > 0 && (
        <div class="monitor-list panel">
          <MonitorColumns />
          <ul>
            {shown.map((page) => (
              <MonitoredPageRow
                key={page.id}
                page={page}
                canManage={canManage}
                saving={saving}
                historyOpen={open.history === page.id}
                geographicOpen={open.geographic === page.id}
                {...rowCallbacks}
              />
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
