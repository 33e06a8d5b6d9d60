import * as v from 'valibot';
import { fetchReply } from '../api/read-reply';
import { dashboardSnapshotSchema } from './dashboard-records';
import { buildDashboardView, type DashboardView } from './dashboard-view';

export const dashboardFailure = 'The dashboard could not be loaded.';

// The snapshot as the view the screen draws, built once when it arrives.
const dashboardReply = v.pipe(dashboardSnapshotSchema, v.transform(buildDashboardView));

export function loadDashboard(signal: AbortSignal): Promise<DashboardView> {
  // Minutes to add to local time to reach UTC, so a zone east of Greenwich is negative.
  const offsetMinutes = new Date().getTimezoneOffset();
  return fetchReply(
    `/v1/dashboard?offsetMinutes=${offsetMinutes}`,
    { signal },
    {
      schema: dashboardReply,
      fallback: dashboardFailure,
      serviceMessage: 'error-record',
    },
  );
}
