import { useMemo, useState } from 'preact/hooks';
import { cacheKey, discoveryCache } from '../api/caches';
import { sectionPath } from '../links/paths';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { readPageSize } from '../widgets/page-size';
import { DiscoveredPagesList } from './DiscoveredPagesList';
import { countByState, emptyFilterTexts, matchesSearch, pageState, pageTitle, stateCountsText } from './monitor-rules';
import type { PageState } from './monitored-page-records';
import { MonitorColumns } from './MonitorRow';
import { MonitorToolbar } from './MonitorToolbar';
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

function WebsitePanelView({
  companyId,
  host,
  companyName = '',
  canManage,
  companyArchived,
  onOpenChange,
}: WebsitePanelProps) {
  const key = cacheKey(companyId, host);
  const listId = discoveredListId(companyId, host);
  // A cached discovery shows at once; a failed refresh of it goes to the error line.
  const discovery = useLoad<Discovery | null>(
    key,
    async (signal, fresh) => {
      const found = await getDiscovery(companyId, host, signal, fresh);
      discoveryCache.set(key, found);
      return found;
    },
    'Discovered pages could not be loaded.',
    { cached: () => (discoveryCache.has(key) ? (discoveryCache.get(key) as Discovery | null) : undefined) },
  );
  // The notice stays until the next check or baseline reply brings its own.
  const action = useAction<Running>(discovery, { keepsNotice: true });
  const [selection, setSelection] = useState<PageSelection>(emptySelection);
  const [expanded, setExpanded] = useState(() => readExpanded(companyId, host));
  const [pageSize, setPageSize] = useState(() => readPageSize(listId));
  const [selectionOpen, setSelectionOpen] = useState(false);
  const [filter, setFilter] = useState<PageState>('active');
  const [search, setSearch] = useState('');
  const [historyKey, setHistoryKey] = useState(0);

  // The cache follows every time the result is shown: a load sent before it caches older pages.
  const show = (found: Discovery | null) =>
    discovery.setData(() => {
      discoveryCache.set(key, found);
      return found;
    });

  const error = action.error ?? discovery.failure;
  const { running, busy } = action;
  const addressOf = (kind: 'baseline' | 'check') => (running?.action === kind ? running.address : null);
  const found = discovery.state.status === 'ready' ? discovery.state.data : null;
  const pages = useMemo(() => found?.pages ?? [], [found]);
  const monitored = useMemo(() => pages.filter((page) => page.monitored), [pages]);
  const available = useMemo(() => availablePages(pages), [pages]);
  const chosen = effectiveSelection(selection.selected, available);
  const counts = countByState(monitored);
  const shown = monitored.filter(
    (page) =>
      pageState(page) === filter &&
      matchesSearch(search, [page.url, pageTitle(page.url, page.classification), companyName]),
  );

  const discover = () =>
    action.run(
      { action: 'discover' },
      async ({ step }) => {
        show(await step(discoverPages(companyId, host)));
        setSelection(emptySelection);
      },
      'Pages could not be discovered for this website.',
    );

  // The reload after each action asks anew; when it fails, its line says so and the action stops.
  const monitorSelection = () => {
    if (chosen.length === 0) return;
    void action.run(
      { action: 'monitor' },
      async ({ step }) => {
        await step(monitorSelectedPages(companyId, host, chosen));
        if (await step(discovery.reload())) setSelection((current) => ({ ...current, selected: [] }));
      },
      'The selected pages could not be monitored.',
    );
  };

  const check = (address: string) =>
    action.run(
      { action: 'check', address },
      async ({ step, say }) => {
        const result = await step(requestCheck(companyId, host, address));
        if (result)
          say(
            result.queued !== 0 ? 'Check queued.' : 'Page skipped: already queued, recently checked, or unavailable.',
          );
        if (await step(discovery.reload())) setHistoryKey((value) => value + 1);
      },
      'This page could not be checked.',
    );

  const baseline = (address: string) =>
    action.run(
      { action: 'baseline', address },
      async ({ step, say }) => {
        const result = await step(requestBaseline(companyId, host, address));
        if (result)
          say(
            result.queued !== 0
              ? 'Baseline queued.'
              : 'Page skipped: baseline exists, already queued, or recently requested.',
          );
        await step(discovery.reload());
      },
      'A baseline could not be captured for this page.',
    );

  // A row's own action ends here: its failure, or the panel's reload after it.
  const rowError = (text: string | null) => {
    if (text === null) discovery.clearFailure();
    action.fail(text);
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
        <MonitorToolbar
          searchLabel="Search pages"
          search={search}
          onSearch={setSearch}
          counts={counts}
          filter={filter}
          onFilter={setFilter}
        />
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
                  onChanged={() => void discovery.reload()}
                  onError={rowError}
                  onBaseline={(address) => void baseline(address)}
                  onCheck={(address) => void check(address)}
                />
              ))}
            </ul>
          </div>
        ))}
      {ready && (
        <button
          type="button"
          class="quiet-button website-selection-toggle"
          onClick={() => setSelectionOpen(!selectionOpen)}
        >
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
            onPage={(page) =>
              setSelection((current) => ({ ...current, page: clampPage(page, pageCount(available.length, pageSize)) }))
            }
            onPageSize={changePageSize}
            onMonitor={monitorSelection}
          />
        ) : (
          <p class="monitor-empty">No additional pages to monitor.</p>
        ))}
      {action.notice && (
        <p class="monitor-line is-notice" role="status">
          {action.notice} <a href={sectionPath('pages')}>View monitoring progress</a>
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
