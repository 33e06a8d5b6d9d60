import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import { HelpLink } from '../help/HelpLink';
import { useOrganizationKey } from '../loading/organization-key';
import { useVisibleInterval } from '../loading/use-visible-interval';
import { SegmentedFilter } from '../widgets/SegmentedFilter';
import { keepEqualItems } from './keep-identity';
import { runMonitorAction } from './monitor-action-client';
import {
  actionNotices,
  countByState,
  emptyFilterTexts,
  matchesSearch,
  pageState,
  pageTitle,
  slotOverLimitText,
  stateFilterOptions,
} from './monitor-rules';
import type {
  MonitorAction,
  MonitoredPage,
  MonitoringSnapshot,
  PageState,
  QueueAction,
  SlotFigures,
} from './monitored-page-records';
import { MonitoredPageRow } from './MonitoredPageRow';
import { loadMonitoringSnapshot, loadSlotFigures, queueFallback, queueMonitoring } from './monitoring-client';
import { MonitorColumns } from './MonitorRow';
import './monitoring.css';

const pollMs = 5000;
const pageId = (page: MonitoredPage) => page.id;

interface Keyed<T> {
  key: string;
  value: T;
}

export interface MonitoredPagesScreenProps {
  onOpenChange: (changeId: string) => void;
}

export function MonitoredPagesScreen({ onOpenChange }: MonitoredPagesScreenProps) {
  const organizationKey = useOrganizationKey();
  const keyRef = useRef(organizationKey);
  keyRef.current = organizationKey;
  const [snapshot, setSnapshot] = useState<Keyed<MonitoringSnapshot> | null>(null);
  const [slots, setSlots] = useState<Keyed<SlotFigures> | null>(null);
  // What belongs to one organization is stored with its key and shown only under that key, so a
  // switch starts over without a reset that could land after the user has already acted.
  const [errorLine, setErrorLine] = useState<Keyed<string> | null>(null);
  const [noticeLine, setNoticeLine] = useState<Keyed<string> | null>(null);
  const [saving, setSaving] = useState(false);
  const [filter, setFilter] = useState<PageState>('active');
  // The search belongs to the list of page ids it was typed over.
  const [typed, setTyped] = useState<Keyed<string>>({ key: '', value: '' });
  const [opened, setOpened] = useState<Keyed<{ history: string | null; geographic: string | null }> | null>(null);
  const setError = (text: string | null) => setErrorLine(text === null ? null : { key: keyRef.current, value: text });
  const setNotice = (text: string | null) => setNoticeLine(text === null ? null : { key: keyRef.current, value: text });


  // Every load asks the service afresh: a reload after an action must not be answered by a
  // request that started before the action.
  const load = useCallback(async (signal: AbortSignal) => {
    const key = keyRef.current;
    try {
      const data = await loadMonitoringSnapshot(signal, true);
      if (signal.aborted || keyRef.current !== key) return;
      setSnapshot((previous) => {
        const earlier = previous && previous.key === key ? previous.value : null;
        const pages = keepEqualItems(earlier?.pages ?? null, data.pages, pageId);
        if (earlier && earlier.pages === pages && earlier.canManage === data.canManage) return previous;
        return { key, value: { canManage: data.canManage, pages } };
      });
      setError(null);
    } catch (failure) {
      if (signal.aborted || isAbortError(failure) || keyRef.current !== key) return;
      setError(errorText(failure, 'Monitoring could not be loaded.'));
    }
  }, []);
  const reload = useVisibleInterval(load, pollMs, organizationKey);

  const current = snapshot && snapshot.key === organizationKey ? snapshot.value : null;
  const pages = current?.pages ?? null;
  const pageCount = pages?.length;

  // Slot figures: on entry, on a new organization, and when the number of pages changes. A
  // request is aborted only by the next one or by leaving, not by a render that asks for none.
  const countSeen = useRef<{ key: string; count: number | undefined }>({ key: '', count: undefined });
  const slotRequest = useRef<AbortController | null>(null);
  useEffect(() => {
    const seen = countSeen.current;
    const sameKey = seen.key === organizationKey;
    const countChanged = sameKey && pageCount !== undefined && seen.count !== undefined && seen.count !== pageCount;
    if (pageCount !== undefined || !sameKey) countSeen.current = { key: organizationKey, count: pageCount };
    if (sameKey && !countChanged) return;
    slotRequest.current?.abort();
    const controller = new AbortController();
    slotRequest.current = controller;
    loadSlotFigures(controller.signal).then(
      (figures) => {
        if (!controller.signal.aborted) setSlots({ key: organizationKey, value: figures });
      },
      () => undefined,
    );
  }, [organizationKey, pageCount]);
  useEffect(() => () => slotRequest.current?.abort(), []);
  const figures = slots && slots.key === organizationKey ? slots.value : undefined;

  const idsKey = useMemo(() => (pages ? pages.map(pageId).join('\n') : ''), [pages]);
  const search = typed.key === idsKey ? typed.value : '';
  const error = errorLine && errorLine.key === organizationKey ? errorLine.value : null;
  const notice = noticeLine && noticeLine.key === organizationKey ? noticeLine.value : null;
  const open = opened && opened.key === organizationKey ? opened.value : { history: null, geographic: null };
  const idsRef = useRef(idsKey);
  idsRef.current = idsKey;
  // Forget a search typed over an earlier list, so the same ids coming back do not revive it.
  useEffect(() => {
    if (typed.key !== idsKey && typed.value !== '') setTyped({ key: idsKey, value: '' });
  }, [idsKey, typed]);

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
  const candidates = useMemo(() => (pages ?? []).filter((page) => page.active && page.eligible === true && !page.busy), [pages]);
  const newCandidates = candidates.filter((page) => !page.hasBaseline).length;
  const canManage = current?.canManage === true;

  async function queue(action: QueueAction, monitorId?: string) {
    const key = keyRef.current;
    setSaving(true);
    setError(null);
    setNotice(null);
    try {
      const result = await queueMonitoring(action, monitorId);
      if (keyRef.current !== key) return;
      setNotice(result && `${result.queued} queued, ${result.skipped} skipped.`);
      reload();
    } catch (failure) {
      if (keyRef.current === key) setError(errorText(failure, queueFallback));
    } finally {
      setSaving(false);
    }
  }

  async function pageAction(page: MonitoredPage, action: MonitorAction, url: string) {
    const key = keyRef.current;
    setSaving(true);
    setError(null);
    setNotice(null);
    try {
      await runMonitorAction(page.companyId, page.id, action, url);
      if (keyRef.current !== key) return;
      setNotice(actionNotices[action]);
      reload();
    } catch (failure) {
      if (keyRef.current === key) setError(errorText(failure, 'The monitored page could not be updated.'));
    } finally {
      setSaving(false);
    }
  }

  // Rows get callbacks that never change, so an unchanged row is skipped on every poll.
  const latest = useRef({ queue, pageAction, onOpenChange });
  latest.current = { queue, pageAction, onOpenChange };
  const rowCallbacks = useMemo(
    () => ({
      onToggleHistory: (id: string) =>
        setOpened((previous) => {
          const wasOpen = previous?.key === keyRef.current && previous.value.history === id;
          return { key: keyRef.current, value: { history: wasOpen ? null : id, geographic: null } };
        }),
      onToggleGeographic: (id: string) =>
        setOpened((previous) => {
          const wasOpen = previous?.key === keyRef.current && previous.value.geographic === id;
          return { key: keyRef.current, value: { history: null, geographic: wasOpen ? null : id } };
        }),
      onQueue: (action: QueueAction, id: string) => void latest.current.queue(action, id),
      onPageAction: (page: MonitoredPage, action: MonitorAction, url: string) =>
        latest.current.pageAction(page, action, url),
      onOpenChange: (changeId: string) => latest.current.onOpenChange(changeId),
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
      {notice && (
        <p class="monitor-line is-notice" role="status">
          {notice}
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
        <div class="monitor-toolbar">
          <input
            type="search"
            aria-label="Search pages or companies"
            placeholder="Search pages or companies"
            value={search}
            onInput={(event) => setTyped({ key: idsRef.current, value: (event.currentTarget as HTMLInputElement).value })}
          />
          <SegmentedFilter label="Monitored pages" value={filter} options={stateFilterOptions(counts)} onChange={setFilter} />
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
        </div>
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
