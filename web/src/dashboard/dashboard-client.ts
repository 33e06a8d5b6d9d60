import * as v from 'valibot';
import { apiFetch } from '../api/client';
import { ApiError, errorMessageFrom } from '../api/errors';
import { dashboardSnapshotSchema } from './dashboard-records';
import { buildDashboardView, type DashboardView } from './dashboard-view';

export const dashboardFailure = 'The dashboard could not be loaded.';

export async function loadDashboard(signal: AbortSignal): Promise<DashboardView> {
  // Minutes to add to local time to reach UTC, so a zone east of Greenwich is negative.
  const offsetMinutes = new Date().getTimezoneOffset();
  const response = await apiFetch(`/v1/dashboard?offsetMinutes=${offsetMinutes}`, { signal });
  let body: unknown = null;
  try {
    body = response.json();
  } catch {
    if (response.ok) throw new Error(dashboardFailure);
  }
  if (!response.ok) throw new ApiError(errorMessageFrom(body, dashboardFailure), response.status);
  return buildDashboardView(v.parse(dashboardSnapshotSchema, body));
}
