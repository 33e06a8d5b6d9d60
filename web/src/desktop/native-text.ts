import { isUuidText } from '../api/uuid';

// Words that suggest a sentence carries a credential; such a sentence is never shown. The last
// four are the payment API's secret and publishable key prefixes, live and test.
const credentialMarkers = [
  'bearer',
  'access_token',
  'refresh_token',
  'client_secret',
  'authorization code',
  'code=',
  'sk_live_',
  'sk_test_',
  'pk_live_',
  'pk_test_',
];

export function sanitizeNativeError(failure: unknown, fallback: string): string {
  if (typeof failure !== 'string' || failure.trim() === '') return fallback;
  const lower = failure.toLowerCase();
  return credentialMarkers.some((marker) => lower.includes(marker)) ? fallback : failure;
}

// Never served by the program, so no real link can share its origin.
const placeholderOrigin = 'https://in-app.quorvane.invalid';

export function normalizeAppPath(address: string): string {
  let url: URL;
  try {
    url = new URL(address, placeholderOrigin + '/');
  } catch {
    return '/app';
  }
  if (url.username || url.password || url.origin !== placeholderOrigin) return '/app';
  return url.pathname + url.search;
}

export function splitAppPath(inAppPath: string): { path: string; query: string } {
  const mark = inAppPath.indexOf('?');
  const path = mark < 0 ? inAppPath : inAppPath.slice(0, mark);
  return { path: path || '/app', query: mark < 0 ? '' : inAppPath.slice(mark) };
}

export type SettingsTab = 'account' | 'organization' | 'billing' | 'usage' | 'notifications';

export const settingsTabs: [SettingsTab, string][] = [
  ['account', 'My Account'],
  ['organization', 'Organization'],
  ['billing', 'Billing & Subscription'],
  ['usage', 'Usage & Limits'],
  ['notifications', 'Notifications'],
];

export function settingsTabFromQuery(query: string): SettingsTab {
  const text = query.startsWith('?') ? query.slice(1) : query;
  const tab = new URLSearchParams(text).get('tab');
  const known = settingsTabs.find(([id]) => id === tab);
  if (known) return known[0];
  return text.includes('plan=') || text.includes('addon=') ? 'billing' : 'account';
}

export function settingsTabPath(tab: SettingsTab): string {
  return `/settings?tab=${tab}`;
}

export interface NotificationOpen {
  href: string;
  notificationId: string;
}

export function parseNotificationOpen(payload: unknown): NotificationOpen | null {
  const record = typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>) : {};
  const href = typeof record.href === 'string' ? record.href : '';
  const notificationId = typeof record.notificationId === 'string' ? record.notificationId : '';
  if (!isUuidText(notificationId) || !href.startsWith('/changes/') || !isUuidText(href.slice('/changes/'.length)))
    return null;
  return { href, notificationId: notificationId.toLowerCase() };
}
