import { useEffect, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import { useOrganizationKey } from '../loading/organization-key';
import { track } from '../analytics/track';
import { AttemptList } from './AttemptList';
import { AttemptPager } from './AttemptPager';
import type { AttemptPage } from './check-history-records';
import { attemptsFallback, listMonitoringAttempts } from './monitoring-history-client';
import './check-history.css';

interface View {
  organizationKey: string;
  offset: number;
  trigger: string;
  status: string;
  page: AttemptPage | null;
}

const pageLimit = 25;
const triggers = ['manual', 'scheduled'];
const statuses = ['processing', 'completed', 'failed', 'skipped'];
const fresh = (organizationKey: string): View => ({ organizationKey, offset: 0, trigger: '', status: '', page: null });

export function MonitoringActivityScreen({ onOpenChange }: { onOpenChange: (changeId: string) => void }) {
  const organizationKey = useOrganizationKey();
  const [stored, setView] = useState<View>(() => fresh(organizationKey));
  // A page loaded under another organization is never shown; a switch starts over.
  const view = stored.organizationKey === organizationKey ? stored : fresh(organizationKey);
  const [error, setError] = useState<string | null>(null);

  const update = (change: Partial<View>) =>
    setView((previous) => ({
      ...(previous.organizationKey === organizationKey ? previous : fresh(organizationKey)),
      ...change,
    }));

  useEffect(() => {
    const controller = new AbortController();
    listMonitoringAttempts(
      { trigger: view.trigger || undefined, status: view.status || undefined, limit: pageLimit, offset: view.offset },
      controller.signal,
    ).then(
      (page) => {
        if (controller.signal.aborted) return;
        update({ page });
        setError(null);
        track('monitoring_activity_viewed', {
          eventId: 'monitoring_activity_viewed',
          action: 'view_activity',
          outcome: 'viewed',
        });
      },
      (failure) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        setError(errorText(failure, attemptsFallback));
      },
    );
    return () => controller.abort();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationKey, view.trigger, view.status, view.offset]);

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
      {error && (
        <p class="company-error" role="alert">
          {error}
        </p>
      )}
      {!view.page && !error && <p class="company-state">Loading monitoring activity…</p>}
      {view.page && (
        <div class="panel history-panel">
          <AttemptList attempts={view.page.attempts} onOpenChange={onOpenChange} />
          <AttemptPager
            offset={view.page.offset}
            limit={view.page.limit}
            hasMore={view.page.hasMore}
            onOffset={(offset) => update({ offset })}
          />
        </div>
      )}
    </div>
  );
}
