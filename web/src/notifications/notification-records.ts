import * as v from 'valibot';
import { uuidText } from '../api/uuid';

export const notificationItemSchema = v.object({
  id: uuidText,
  kind: v.picklist(['change', 'intelligence']),
  changeId: uuidText,
  companyName: v.string(),
  canonicalUrl: v.string(),
  title: v.string(),
  summary: v.string(),
  occurredAt: v.string(),
  unread: v.boolean(),
});

export const notificationPageSchema = v.object({
  notifications: v.array(notificationItemSchema),
  unreadCount: v.pipe(v.number(), v.integer(), v.minValue(0)),
  limit: v.pipe(v.number(), v.integer(), v.minValue(1)),
  offset: v.pipe(v.number(), v.integer(), v.minValue(0)),
  hasMore: v.boolean(),
});

export type NotificationItem = v.InferOutput<typeof notificationItemSchema>;
export type NotificationPage = v.InferOutput<typeof notificationPageSchema>;

// The page's host (with port) and path; a path of only "/" is left out.
export function pageLabel(address: string): string {
  try {
    const url = new URL(address);
    return url.host + (url.pathname === '/' ? '' : url.pathname);
  } catch {
    return address;
  }
}
