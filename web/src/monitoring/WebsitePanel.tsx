import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { cacheKey, discoveryCache } from '../api/caches';
import { errorText, isAbortError } from '../api/errors';
import { sectionPath } from '../links/paths';
import type { LoadState } from '../loading/load-state';
import { readPageSize } from '../widgets/page-size';
import { SegmentedFilter } from '../widgets/SegmentedFilter';
import { DiscoveredPagesList } from './DiscoveredPagesList';
import { countByState, emptyFilterTexts, matchesSearch, pageState, pageTitle, stateCountsText, stateFilterOptions } from './monitor-rules';
import type { PageState } from './monitored-page-records';
import { MonitorColumns } from './MonitorRow';
import { discoverPages, getDiscovery, monitorSelectedPages, requestBaseline, requestCheck } from './website-client';
import type { Discovery } from './website-records';
import { WebsitePageRow } from './WebsitePageRow';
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

function cachedState(key: string): LoadState<Discovery | null> {
  return discoveryCache.has(key) ? { status: 'ready', data: discoveryCache.get(key) as Discovery | null } : { status: 'loading' };
}

function WebsitePanelView({ companyId, host, companyName = '', canManage, companyArchived, onOpenChange }: WebsitePanelProps) {
  const key = cacheKey(companyId, host);
  const listId = discoveredListId(companyId, host);
  const [discovery, setDiscovery] = useState<LoadState<Discovery | null>>(() => cachedState(key));
  const [selection, setSelection] = useState<PageSelection>(emptySelection);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [expanded, setExpanded] = useState(() => readExpanded(companyId, host));
  const [pageSize, setPageSize] = useState(() => readPageSize(listId));
  const [selectionOpen, setSelectionOpen] = useState(false);
  const [filter, setFilter] = useState<PageState>('active');
  const [search, setSearch] = useState('');
  const [discovering, setDiscovering] = useState(false);
  const [sendingSelection, setSendingSelection] = useState(false);
  const [capturing, setCapturing] = useState<string | null>(null);
  const [checking, setChecking] = useState<string | null>(null);
  const [historyKey, setHistoryKey] = useState(0);
  const [loadCount, setLoadCount] = useState(0);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  const show = (found: Discovery | null) => {
    discoveryCache.set(key, found);
    if (alive.current) setDiscovery({ status: 'ready', data: found });
  };

  useEffect(() => {
    const controller = new AbortController();
    if (!discoveryCache.has(key)) {
      setDiscovery({ status: 'loading' });
      setSelection(emptySelection);
      setError(null);
    }
    getDiscovery(companyId, host, controller.signal).then(
      (found) => {
        if (!controller.signal.aborted) show(found);
      },
      (failure) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        const message = errorText(failure, 'Discovered pages could not be loaded.');
        if (discoveryCache.has(key)) setError(message);
        else setDiscovery({ status: 'error', message });
      },
    );
    return () => controller.abort();
    // A new website remounts the panel; only "Try again" loads again here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [loadCount]);

  // The reloads after an action run unaborted and never join a load that started before it.
  const reload = async () => show(await getDiscovery(companyId, host, undefined, true));

  const busy = discovering || sendingSelection || capturing !== null || checking !== null;
  const pages = discovery.status === 'ready' ? (discovery.data?.pages ?? []) : [];
  const monitored = useMemo(() => pages.filter((page) => page.monitored), [pages]);
  const available = useMemo(() => availablePages(pages), [pages]);
  const chosen = effectiveSelection(selection.selected, available);
  const counts = countByState(monitored);
  const shown = monitored.filter(
    (page) =>
      pageState(page) === filter &&
      matchesSearch(search, [page.url, pageTitle(page.url, page.classification), companyName]),
  );

  async function run(mark: (on: boolean) => void, work: () => Promise<void>, fallback: string) {
    mark(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      if (alive.current) setError(errorText(failure, fallback));
    } finally {
      if (alive.current) mark(false);
    }
  }

  const discover = () =>
    run(
      setDiscovering,
      async () => {
        show(await discoverPages(companyId, host));
        if (alive.current) setSelection(emptySelection);
      },
      'Pages could not be discovered for this website.',
    );

  const monitorSelection = () => {
    if (chosen.length === 0) return;
    void run(
      setSendingSelection,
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
      (on) => setChecking(on ? address : null),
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
      (on) => setCapturing(on ? address : null),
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

  const ready = discovery.status === 'ready';
  const summary = !ready ? undefined : monitored.length > 0 ? stateCountsText(counts) : '0 monitored';

  const body = (
    <>
      {discovery.status === 'loading' && <p class="monitor-empty">Loading discovered pages…</p>}
      {discovery.status === 'error' && (
        <div class="website-error">
          <p class="monitor-line is-error">{discovery.message}</p>
          <button type="button" class="quiet-button" onClick={() => setLoadCount((count) => count + 1)}>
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
                  capturing={capturing}
                  checking={checking}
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
            saving={sendingSelection}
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
      discovering={discovering}
      busy={busy}
      monitoredCount={ready ? monitored.length : undefined}
      summary={summary}
      onToggle={toggleSection}
      onDiscover={() => void discover()}
      body={body}
    />
  );
}
