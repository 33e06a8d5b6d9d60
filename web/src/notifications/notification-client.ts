import { fetchReply } from '../api/read-reply';
import { notificationPageSchema, type NotificationPage } from './notification-records';

// The notifications endpoints the bell and the desktop entry use. The bell shows its own line for
// any failure, so no service message is read.

export const notificationPageSize = 20;
const failure = 'Notifications could not be loaded.';

export function listNotifications(offset: number, signal: AbortSignal): Promise<NotificationPage> {
  const address = `/v1/notifications?limit=${notificationPageSize}&offset=${offset}`;
  return fetchReply(
    address,
    { signal },
    { schema: notificationPageSchema, fallback: failure, serviceMessage: 'none', unreadable: failure },
  );
}

export function markNotificationRead(notificationId: string): Promise<void> {
  return fetchReply(
    `/v1/notifications/${encodeURIComponent(notificationId)}/read`,
    { method: 'POST' },
    {
      fallback: 'The notification could not be marked read.',
      serviceMessage: 'none',
    },
  );
}

export function markAllNotificationsRead(): Promise<void> {
  return fetchReply(
    '/v1/notifications/read-all',
    { method: 'POST' },
    {
      fallback: 'Notifications could not be marked read.',
      serviceMessage: 'none',
    },
  );
}
