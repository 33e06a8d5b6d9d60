import { useCallback, useRef, useState } from 'preact/hooks';
import { track } from '../analytics/track';
import { errorText, isAbortError } from '../api/errors';
import { useOrganizationKey } from '../loading/organization-key';
import { useVisibleInterval } from '../loading/use-visible-interval';
import { AlertLine } from '../widgets/AlertLine';
import { AttemptPager } from './AttemptPager';
import { CaptureRow } from './CaptureRow';
import { localRegionName } from './check-history-labels';
import type { CapturePage } from './check-history-records';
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

interface View {
  identity: string;
  offset: number;
  kind: Kind;
  country: string;
  countries: string[];
  page: CapturePage | null;
}

const refreshMs = 5000;
const pageLimit = 25;
const fresh = (identity: string): View => ({ identity, offset: 0, kind: '', country: '', countries: [], page: null });

export function CheckHistoryDialog({ subscriptionId, url, onClose, onOpenChange }: CheckHistoryDialogProps) {
  const identity = `${useOrganizationKey()}\n${subscriptionId}`;
  const [stored, setView] = useState<View>(() => fresh(identity));
  // Another page (or organization) starts over; the error line stays until the next success.
  const view = stored.identity === identity ? stored : fresh(identity);
  const [error, setError] = useState<string | null>(null);
  const reported = useRef(new Set<string>());

  const update = (change: Partial<View>) =>
    setView((previous) => ({ ...(previous.identity === identity ? previous : fresh(identity)), ...change }));

  const load = async (signal: AbortSignal) => {
    const { offset, kind, country } = view;
    try {
      const page = await listMonitoringCaptures(
        { subscriptionId, kind: kind || undefined, country: country || undefined, limit: pageLimit, offset },
        signal,
      );
      if (signal.aborted) return;
      setView((previous) => {
        const base = previous.identity === identity ? previous : fresh(identity);
        const captures = keepEqualRows(base.page?.captures, page.captures);
        return { ...base, page: { ...page, captures }, countries: page.countries };
      });
      setError(null);
      if (!reported.current.has(subscriptionId)) {
        reported.current.add(subscriptionId);
        track('check_history_viewed', {
          eventId: `check_history_viewed:${subscriptionId}`,
          action: 'view_check_history',
          outcome: 'viewed',
        });
      }
    } catch (failure) {
      if (signal.aborted || isAbortError(failure)) return;
      setError(errorText(failure, capturesFallback));
    }
  };
  useVisibleInterval(load, refreshMs, `${identity}\n${view.offset}\n${view.kind}\n${view.country}`);

  const onError = useCallback((message: string) => setError(message), []);
  const chooseKind = (value: string) => {
    const kind: Kind = value === 'standard' || value === 'geographic' ? value : '';
    update({ kind, country: kind === 'standard' ? '' : view.country, offset: 0, page: null });
  };
  const countries = view.page ? view.page.countries : view.countries;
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
              onChange={(event) => update({ country: event.currentTarget.value, offset: 0, page: null })}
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
      {!view.page && !error && <p class="company-state">Loading capture history…</p>}
      {view.page &&
        (view.page.captures.length === 0 ? (
          <p class="company-state">{filtered ? 'No captures match these filters.' : 'No captures yet.'}</p>
        ) : (
          <ol class="history-list">
            {view.page.captures.map((capture) => (
              <CaptureRow key={capture.id} capture={capture} onOpenChange={onOpenChange} onError={onError} />
            ))}
          </ol>
        ))}
      {view.page && (
        <AttemptPager
          offset={view.page.offset}
          limit={view.page.limit}
          hasMore={view.page.hasMore}
          onOffset={(offset) => update({ offset })}
        />
      )}
    </section>
  );
}
