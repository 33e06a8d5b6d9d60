import { changeMonitor, retargetMonitor } from '../companies/company-client';
import type { MonitorAction } from './monitored-page-records';

// One lifecycle action on a monitored page; the two that move the page to a new address carry it.
export function runMonitorAction(companyId: string, monitorId: string, action: MonitorAction, url: string): Promise<void> {
  if (action === 'correct-url' || action === 'replace') return retargetMonitor(companyId, monitorId, action, url);
  return changeMonitor(companyId, monitorId, action);
}
