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
