import { useEffect, useRef } from 'preact/hooks';
import { track } from '../analytics/track';
import { useOrganizationKey } from '../loading/organization-key';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { useStateFor } from '../loading/use-state-for';
import { AlertLine } from '../widgets/AlertLine';
import { AttemptPager } from './AttemptPager';
import { CaptureRow } from './CaptureRow';
import { localRegionName } from './check-history-labels';
import type { CapturePage, MonitoringCapture } from './check-history-records';
import { keepEqualRows } from './keep-equal-rows';
import { capturesFallback, listMonitoringCaptures } from './monitoring-history-client';
import './check-history.css';
export interface CheckHistoryDialogProps {
  subscriptionId: string;
  url: string;
  onClose: () => void;
  onOpenChange: (changeId: string) => void;
}

type Kind = '' | 'standard' | 'geographic';

interface Filters {
  offset: number;
  kind: Kind;
  country: string;
}

const refreshMs = 5000;
const pageLimit = 25;
const allCaptures: Filters = { offset: 0, kind: '', country: '' };
const captureId = (capture: MonitoringCapture) => capture.id;

// The page loaded, with the filters it was loaded under.
interface Loaded {
  filters: string;
  page: CapturePage;
}

// A refresh that brings the same captures keeps the rows shown.
const keepRows = (shown: Loaded, loaded: Loaded): Loaded => ({
  ...loaded,
  page: { ...loaded.page, captures: keepEqualRows(shown.page.captures, loaded.page.captures, captureId) },
});

export function CheckHistoryDialog({ subscriptionId, url, onClose, onOpenChange }: CheckHistoryDialogProps) {
  // Another page (or organization) starts over at offset 0 with both filters on all.
  const [view, setView] = useStateFor(`${useOrganizationKey()}\n${subscriptionId}`, allCaptures);
  const update = (change: Partial<Filters>) => setView((previous) => ({ ...previous, ...change }));
  const reportedRef = useRef(new Set<string>());

  // Paging keeps the page on screen until the next one arrives; a page of other filters is not
  // shown, but its countries stay offered. The error line stays until a refresh succeeds.
  const filters = `${view.kind}\n${view.country}`;
  const captures = useLoad(
    `${subscriptionId}\n${view.offset}\n${filters}`,
    async (signal): Promise<Loaded> => ({
      filters,
      page: await listMonitoringCaptures(
        {
          subscriptionId,
          kind: view.kind || undefined,
          country: view.country || undefined,
          limit: pageLimit,
          offset: view.offset,
        },
        signal,
      ),
    }),
    capturesFallback,
    { scope: subscriptionId, errorStays: 'always', poll: { every: refreshMs }, keep: keepRows },
  );
  // A failed evidence download shows in the same line until the next successful refresh.
  const downloads = useAction(captures);
  const loaded = captures.state.status === 'ready' ? captures.state.data : null;
  const page = loaded && loaded.filters === filters ? loaded.page : null;
  const error = downloads.error ?? (captures.state.status === 'error' ? captures.state.message : captures.failure);

  useEffect(() => {
    if (!page || reportedRef.current.has(subscriptionId)) return;
    reportedRef.current.add(subscriptionId);
    track('check_history_viewed', {
      eventId: `check_history_viewed:${subscriptionId}`,
      action: 'view_check_history',
      outcome: 'viewed',
    });
  }, [page, subscriptionId]);

  const onError = downloads.fail;
  const chooseKind = (value: string) => {
    const kind: Kind = value === 'standard' || value === 'geographic' ? value : '';
    update({ kind, country: kind === 'standard' ? '' : view.country, offset: 0 });
  };
  const countries = loaded ? loaded.page.countries : [];
  const filtered = view.kind !== '' || view.country !== '';

  return (
    <section class="check-history panel" aria-labelledby="check-history-heading">
      <div class="history-head">
        <div>
          <h2 id="check-history-heading">Capture History</h2>
          <p class="history-address">{url}</p>
        </div>
        <button type="button" class="quiet-button" onClick={onClose}>
          Close Capture History
        </button>
      </div>
      <div class="history-filters">
        <label>
          Show
          <select value={view.kind} onChange={(event) => chooseKind(event.currentTarget.value)}>
            <option value="">All captures</option>
            <option value="standard">Standard</option>
            <option value="geographic">Geographic</option>
          </select>
        </label>
        {countries.length > 0 && (
          <label>
            Country
            <select
              value={view.country}
              disabled={view.kind === 'standard'}
              onChange={(event) => update({ country: event.currentTarget.value, offset: 0 })}
            >
              <option value="">All countries</option>
              {countries.map((code) => (
                <option key={code} value={code}>
                  {localRegionName(code)}
                </option>
              ))}
            </select>
          </label>
        )}
      </div>
      <AlertLine message={error} />
      {!page && !error && <p class="company-state">Loading capture history…</p>}
      {page &&
        (page.captures.length === 0 ? (
          <p class="company-state">{filtered ? 'No captures match these filters.' : 'No captures yet.'}</p>
        ) : (
          <ol class="history-list">
            {page.captures.map((capture) => (
              <CaptureRow key={capture.id} capture={capture} onOpenChange={onOpenChange} onError={onError} />
            ))}
          </ol>
        ))}
      {page && (
        <AttemptPager
          offset={page.offset}
          limit={page.limit}
          hasMore={page.hasMore}
          onOffset={(offset) => update({ offset })}
        />
      )}
    </section>
  );
}
