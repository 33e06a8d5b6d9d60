import { useEffect } from 'preact/hooks';
import { track } from '../analytics/track';
import { useOrganizationKey } from '../loading/organization-key';
import { useLoad } from '../loading/use-load';
import { useStateFor } from '../loading/use-state-for';
import { AlertLine } from '../widgets/AlertLine';
import { AttemptList } from './AttemptList';
import { AttemptPager } from './AttemptPager';
import { attemptsFallback, listMonitoringAttempts } from './monitoring-history-client';
import './check-history.css';

interface Filters {
  offset: number;
  trigger: string;
  status: string;
}

const pageLimit = 25;
const triggers = ['manual', 'scheduled'];
const statuses = ['processing', 'completed', 'failed', 'skipped'];
const initial: Filters = { offset: 0, trigger: '', status: '' };

export function MonitoringActivityScreen({ onOpenChange }: { onOpenChange: (changeId: string) => void }) {
  // Another organization starts over at offset 0 with both filters on all.
  const [view, setFilters] = useStateFor(useOrganizationKey(), initial);
  const update = (change: Partial<Filters>) => setFilters((previous) => ({ ...previous, ...change }));

  // The page on screen stays until the next one arrives, and the error line until a load succeeds.
  const attempts = useLoad(
    `${view.trigger}\n${view.status}\n${view.offset}`,
    (signal) =>
      listMonitoringAttempts(
        { trigger: view.trigger || undefined, status: view.status || undefined, limit: pageLimit, offset: view.offset },
        signal,
      ),
    attemptsFallback,
    { scope: 'activity', errorStays: 'always' },
  );
  const page = attempts.state.status === 'ready' ? attempts.state.data : null;
  const error = attempts.state.status === 'error' ? attempts.state.message : attempts.failure;
  useEffect(() => {
    if (page)
      track('monitoring_activity_viewed', {
        eventId: 'monitoring_activity_viewed',
        action: 'view_activity',
        outcome: 'viewed',
      });
  }, [page]);

  const choose = (key: 'trigger' | 'status', allowed: string[], value: string) =>
    update({ [key]: allowed.includes(value) ? value : '', offset: 0 });

  return (
    <div class="activity-screen">
      <div class="page-head">
        <div>
          <h1>Monitoring Activity</h1>
          <p>
            Every monitoring execution for this organization. Scheduled checks are shared by subscribers of a page.
            Manual checks belong only to the organization that requested them.
          </p>
        </div>
      </div>
      <div class="history-filters">
        <label>
          Trigger
          <select value={view.trigger} onChange={(event) => choose('trigger', triggers, event.currentTarget.value)}>
            <option value="">All triggers</option>
            <option value="manual">Manual</option>
            <option value="scheduled">Scheduled</option>
          </select>
        </label>
        <label>
          Status
          <select value={view.status} onChange={(event) => choose('status', statuses, event.currentTarget.value)}>
            <option value="">All statuses</option>
            <option value="processing">Processing</option>
            <option value="completed">Completed</option>
            <option value="failed">Failed</option>
            <option value="skipped">Skipped</option>
          </select>
        </label>
      </div>
      <AlertLine message={error} />
      {!page && !error && <p class="company-state">Loading monitoring activity…</p>}
      {page && (
        <div class="panel history-panel">
          <AttemptList attempts={page.attempts} onOpenChange={onOpenChange} />
          <AttemptPager
            offset={page.offset}
            limit={page.limit}
            hasMore={page.hasMore}
            onOffset={(offset) => update({ offset })}
          />
        </div>
      )}
    </div>
  );
}
