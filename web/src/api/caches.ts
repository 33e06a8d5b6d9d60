// Small client caches that belong to one signed-in organization; emptied together on a change
// of organization. A key of several parts joins them with a line feed.
export function cacheKey(...parts: string[]): string {
  return parts.join('\n');
}

export const companyCache = new Map<string, unknown>();
export const websitesCache = new Map<string, unknown[]>();
// A stored null means "known to have none", which differs from a missing entry.
export const discoveryCache = new Map<string, unknown | null>();
export const pageHistoryCache = new Map<string, unknown[]>();

let dashboardSnapshot: unknown = undefined;

export function getDashboardSnapshot(): unknown {
  return dashboardSnapshot;
}

export function setDashboardSnapshot(value: unknown): void {
  dashboardSnapshot = value;
}

export function clearClientCaches(): void {
  companyCache.clear();
  websitesCache.clear();
  discoveryCache.clear();
  pageHistoryCache.clear();
  dashboardSnapshot = undefined;
}
