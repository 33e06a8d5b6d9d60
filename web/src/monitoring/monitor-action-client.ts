import { jsonRequest } from '../api/client';
import { fetchReply } from '../api/read-reply';
import type { LifecycleAction, MonitorAction, RetargetAction } from './monitored-page-records';

// The lifecycle actions of one monitored page. The reply's body is not read; only its status
// counts.

const monitorPath = (companyId: string, monitorId: string, action: MonitorAction) =>
  `/v1/companies/${encodeURIComponent(companyId)}/monitors/${encodeURIComponent(monitorId)}/${action}`;

export function changeMonitor(companyId: string, monitorId: string, action: LifecycleAction): Promise<void> {
  return fetchReply(monitorPath(companyId, monitorId, action), jsonRequest('POST'), {
    fallback: 'The monitored page could not be updated.',
    serviceMessage: 'error-record',
  });
}

export function retargetMonitor(
  companyId: string,
  monitorId: string,
  action: RetargetAction,
  url: string,
): Promise<void> {
  return fetchReply(monitorPath(companyId, monitorId, action), jsonRequest('POST', { url }), {
    fallback: action === 'correct-url' ? 'The URL could not be corrected.' : 'The page could not be replaced.',
    serviceMessage: 'error-record',
  });
}

// One lifecycle action; the two that move the page to a new address carry it.
export function runMonitorAction(
  companyId: string,
  monitorId: string,
  action: MonitorAction,
  url: string,
): Promise<void> {
  if (action === 'correct-url' || action === 'replace') return retargetMonitor(companyId, monitorId, action, url);
  return changeMonitor(companyId, monitorId, action);
}
