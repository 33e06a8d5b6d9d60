import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { cacheKey, discoveryCache } from '../api/caches';
import { errorText } from '../api/errors';
import { sectionPath } from '../links/paths';
import { useLoad } from '../loading/use-load';
import { readPageSize } from '../widgets/page-size';
import { SegmentedFilter } from '../widgets/SegmentedFilter';
import { DiscoveredPagesList } from './DiscoveredPagesList';
import { countByState, emptyFilterTexts, matchesSearch, pageState, pageTitle, stateCountsText, stateFilterOptions } from './monitor-rules';
import type { PageState } from './monitored-page-records';
import { MonitorColumns } from './MonitorRow';
import { discoverPages, getDiscovery, monitorSelectedPages, requestBaseline, requestCheck } from './website-client';
import type { Discovery } from './website-records';
import {
  availablePages,
  clampPage,
  discoveredListId,
  effectiveSelection,
  emptySelection,
  pageCount,
  readExpanded,
  toggleAddress,
  writeExpanded,
  type PageSelection,
} from './website-rules';
import { WebsitePageRow } from './WebsitePageRow';
import { WebsiteSection } from './WebsiteSection';
import './monitoring.css';

export interface WebsitePanelProps {
  companyId: string;
  host: string;
  companyName?: string;
  canManage: boolean;
  companyArchived: boolean;
  onOpenChange: (changeId: string) => void;
}

// Everything a panel holds belongs to one company website: a new one starts over.
export function WebsitePanel(props: WebsitePanelProps) {
  return <WebsitePanelView key={cacheKey(props.companyId, props.host)} {...props} />;
}

// The one action a panel runs at a time, with the page address it is about.
type Running = { action: 'discover' | 'monitor' } | { action: 'baseline' | 'check'; address: string };

function WebsitePanelView({ companyId, host, companyName = '', canManage, companyArchived, onOpenChange }: WebsitePanelProps) {
  const key = cacheKey(companyId, host);
  const listId = discoveredListId(companyId, host);
  // A cached discovery shows at once; a failed refresh of it goes to the error line.
  const discovery = useLoad<Discovery | null>(
    key,
    async (signal) => {
      const found = await getDiscovery(companyId, host, signal);
      discoveryCache.set(key, found);
      return found;
    },
    'Discovered pages could not be loaded.',
    { cached: () => (discoveryCache.has(key) ? (discoveryCache.get(key) as Discovery | null) : undefined) },
  );
  const [selection, setSelection] = useState<PageSelection>(emptySelection);
  const [actionError, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [expanded, setExpanded] = useState(() => readExpanded(companyId, host));
  const [pageSize, setPageSize] = useState(() => readPageSize(listId));
  const [selectionOpen, setSelectionOpen] = useState(false);
  const [filter, setFilter] = useState<PageState>('active');
  const [search, setSearch] = useState('');
  const [running, setRunning] = useState<Running | null>(null);
  const [historyKey, setHistoryKey] = useState(0);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  const show = (found: Discovery | null) => {
    discoveryCache.set(key, found);
    if (alive.current) discovery.setData(found);
  };
  // The reloads after an action run unaborted and never join a load that started before it.
  const reload = async () => show(await getDiscovery(companyId, host, undefined, true));

  const error = actionError ?? discovery.failure;
  const busy = running !== null;
  const addressOf = (action: 'baseline' | 'check') => (running?.action === action ? running.address : null);
  const pages = discovery.state.status === 'ready' ? (discovery.state.data?.pages ?? []) : [];
  const monitored = useMemo(() => pages.filter((page) => page.monitored), [pages]);
  const available = useMemo(() => availablePages(pages), [pages]);
  const chosen = effectiveSelection(selection.selected, available);
  const counts = countByState(monitored);
  const shown = monitored.filter(
    (page) =>
      pageState(page) === filter &&
      matchesSearch(search, [page.url, pageTitle(page.url, page.classification), companyName]),
  );

  async function run(action: Running, work: () => Promise<void>, fallback: string) {
    setRunning(action);
    setError(null);
    try {
      await work();
    } catch (failure) {
      if (alive.current) setError(errorText(failure, fallback));
    } finally {
      if (alive.current) setRunning(null);
    }
  }

  const discover = () =>
    run(
      { action: 'discover' },
      async () => {
        show(await discoverPages(companyId, host));
        if (alive.current) setSelection(emptySelection);
      },
      'Pages could not be discovered for this website.',
    );

  const monitorSelection = () => {
    if (chosen.length === 0) return;
    void run(
      { action: 'monitor' },
      async () => {
        await monitorSelectedPages(companyId, host, chosen);
        await reload();
        if (alive.current) setSelection((current) => ({ ...current, selected: [] }));
      },
      'The selected pages could not be monitored.',
    );
  };

  const check = (address: string) =>
    run(
      { action: 'check', address },
      async () => {
        const result = await requestCheck(companyId, host, address);
        if (result && alive.current)
          setNotice(result.queued !== 0 ? 'Check queued.' : 'Page skipped: already queued, recently checked, or unavailable.');
        await reload();
        if (alive.current) setHistoryKey((value) => value + 1);
      },
      'This page could not be checked.',
    );

  const baseline = (address: string) =>
    run(
      { action: 'baseline', address },
      async () => {
        const result = await requestBaseline(companyId, host, address);
        if (result && alive.current)
          setNotice(
            result.queued !== 0 ? 'Baseline queued.' : 'Page skipped: baseline exists, already queued, or recently requested.',
          );
        await reload();
      },
      'A baseline could not be captured for this page.',
    );

  const rowChanged = () => {
    reload().catch((failure) => {
      if (alive.current) setError(errorText(failure, 'Discovered pages could not be loaded.'));
    });
  };

  function toggleSection() {
    writeExpanded(companyId, host, !expanded);
    setExpanded(!expanded);
  }

  function changePageSize(size: number) {
    setPageSize(size);
    setSelection((current) => ({ ...current, page: clampPage(current.page, pageCount(available.length, size)) }));
  }

  const ready = discovery.state.status === 'ready';
  const summary = !ready ? undefined : monitored.length > 0 ? stateCountsText(counts) : '0 monitored';

  const body = (
    <>
      {discovery.state.status === 'loading' && <p class="monitor-empty">Loading discovered pages…</p>}
      {discovery.state.status === 'error' && (
        <div class="website-error">
          <p class="monitor-line is-error">{discovery.state.message}</p>
          <button type="button" class="quiet-button" onClick={discovery.retry}>
            Try again
          </button>
        </div>
      )}
      {ready && monitored.length > 0 && (
        <div class="monitor-toolbar">
          <input
            type="search"
            aria-label="Search pages"
            placeholder="Search pages"
            value={search}
            onInput={(event) => setSearch((event.currentTarget as HTMLInputElement).value)}
          />
          <SegmentedFilter label="Monitored pages" value={filter} options={stateFilterOptions(counts)} onChange={setFilter} />
        </div>
      )}
      {ready &&
        (monitored.length === 0 ? (
          <p class="monitor-empty">No pages are monitored yet.</p>
        ) : shown.length === 0 ? (
          <p class="monitor-empty">{counts[filter] === 0 ? emptyFilterTexts[filter] : 'No pages match this search.'}</p>
        ) : (
          <div class="monitor-list">
            <MonitorColumns />
            <ul>
              {shown.map((page) => (
                <WebsitePageRow
                  key={page.url}
                  page={page}
                  companyName={companyName}
                  busy={busy}
                  capturing={addressOf('baseline')}
                  checking={addressOf('check')}
                  companyId={companyId}
                  host={host}
                  historyKey={historyKey}
                  canManage={canManage}
                  companyArchived={companyArchived}
                  onOpenChange={onOpenChange}
                  onChanged={rowChanged}
                  onError={setError}
                  onBaseline={(address) => void baseline(address)}
                  onCheck={(address) => void check(address)}
                />
              ))}
            </ul>
          </div>
        ))}
      {ready && (
        <button type="button" class="quiet-button website-selection-toggle" onClick={() => setSelectionOpen(!selectionOpen)}>
          {selectionOpen ? 'Hide page selection' : 'Add monitored pages'}
        </button>
      )}
      {ready &&
        selectionOpen &&
        (available.length > 0 ? (
          <DiscoveredPagesList
            available={available}
            selected={chosen}
            page={selection.page}
            pageSize={pageSize}
            listId={listId}
            busy={busy}
            saving={running?.action === 'monitor'}
            onSelectAll={() => setSelection((current) => ({ ...current, selected: available.map((page) => page.url) }))}
            onDeselectAll={() => setSelection((current) => ({ ...current, selected: [] }))}
            onToggle={(address, ticked) =>
              setSelection((current) => ({ ...current, selected: toggleAddress(current.selected, address, ticked) }))
            }
            onPage={(page) => setSelection((current) => ({ ...current, page: clampPage(page, pageCount(available.length, pageSize)) }))}
            onPageSize={changePageSize}
            onMonitor={monitorSelection}
          />
        ) : (
          <p class="monitor-empty">No additional pages to monitor.</p>
        ))}
      {notice && (
        <p class="monitor-line is-notice" role="status">
          {notice} <a href={sectionPath('pages')}>View monitoring progress</a>
        </p>
      )}
      {error && (
        <p class="monitor-line is-error" role="alert">
          {error}
        </p>
      )}
    </>
  );

  return (
    <WebsiteSection
      host={host}
      expanded={expanded}
      discovering={running?.action === 'discover'}
      busy={busy}
      monitoredCount={ready ? monitored.length : undefined}
      summary={summary}
      onToggle={toggleSection}
      onDiscover={() => void discover()}
      body={body}
    />
  );
}
