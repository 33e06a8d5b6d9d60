import { useEffect, useRef, useState } from 'preact/hooks';
import { ApiError } from '../api/errors';
import { relativeAge } from '../format/relative-age';
import { changePath } from '../links/paths';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { LineIcon } from '../widgets/icons';
import {
  listNotifications,
  markAllNotificationsRead,
  markNotificationRead,
  notificationPageSize,
} from './notification-client';
import { pageLabel, type NotificationItem, type NotificationPage } from './notification-records';

const refreshMs = 15_000;

const failedText = 'Notifications could not be loaded.';

export function NotificationBell({ onOpen }: { onOpen: (path: string) => void }) {
  // The panel as the user left it; `followed` once the page the service moved it to was loaded.
  const [panel, setPanel] = useState({ open: false, offset: 0, followed: false });
  const { open, offset } = panel;
  const containerRef = useRef<HTMLDivElement>(null);

  // The list is asked for at the panel's offset while it is open, else at 0: on entry, at every
  // opening, closing and paging (which abort the load in flight and start the timer over), then
  // every 15 seconds. A switch of organization asks nothing of its own: the next load brings the
  // new organization's notifications.
  const asked = open ? offset : 0;
  const list = useLoad(
    `${open}\n${asked}`,
    async (signal) => ({ asked, page: await listNotifications(asked, signal) }),
    failedText,
    { scope: 'bell', errorStays: 'always', poll: { every: refreshMs }, anyOrganization: true },
  );
  // Only a refusal of "Mark all read" is shown; without a reply nothing is known to have changed,
  // so the failure line shown stays. Either line goes with the next good load, and the refusal
  // with a mark-all that succeeds.
  const markAll = useAction(list, { keepsError: true });
  // A load's failure stays until a load succeeds, which starts a new round: items marked read on
  // screen are a local change, no load of the page asked for.
  const loadFailed = list.state.status === 'error' || list.failure !== null;
  const [failedRound, setFailedRound] = useState<number | null>(null);
  useEffect(() => {
    if (loadFailed) setFailedRound(list.round);
  }, [loadFailed, list.round]);
  const loaded = list.state.status === 'ready' ? list.state.data : null;
  const page = loaded?.page ?? null;
  const items = page?.notifications ?? [];
  const unreadCount = page?.unreadCount ?? 0;
  const hasMore = page?.hasMore ?? false;
  const failed = loadFailed || failedRound === list.round || markAll.error !== null;
  const loading = list.pending;

  // A reply sets the offset. When the service moved the one the open panel asked for, that page is
  // loaded, once: a service that keeps moving it cannot start an endless round of loads. A reply
  // for an offset the panel has since left changes nothing.
  useEffect(() => {
    if (!loaded) return;
    const { asked: askedFor, page: reply } = loaded;
    setPanel((current) => {
      if (reply.offset === current.offset || askedFor !== (current.open ? current.offset : 0)) return current;
      if (!current.open) return { ...current, offset: reply.offset };
      return current.followed ? current : { open: true, offset: reply.offset, followed: true };
    });
  }, [loaded]);

  const restart = (nextOpen: boolean, nextOffset: number) =>
    setPanel({ open: nextOpen, offset: nextOffset, followed: false });

  useEffect(() => {
    if (!open) return;
    const close = () => setPanel((current) => ({ ...current, open: false, followed: false }));
    const onPointer = (event: MouseEvent) => {
      if (containerRef.current && event.target instanceof Node && containerRef.current.contains(event.target)) return;
      close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    document.addEventListener('mousedown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  // An item read, or all of them, in the list as it shows now.
  const markRead = (read: (item: NotificationItem) => boolean, unreadCount: (shown: NotificationPage) => number) =>
    list.setData((shown) => ({
      asked: shown!.asked,
      page: {
        ...shown!.page,
        notifications: shown!.page.notifications.map((entry) => (read(entry) ? { ...entry, unread: false } : entry)),
        unreadCount: unreadCount(shown!.page),
      },
    }));

  function openItem(item: NotificationItem) {
    void markNotificationRead(item.id).catch(() => undefined);
    if (loaded)
      markRead(
        (entry) => entry.id === item.id,
        // By the item as the page holds it: a page loaded after the read came with it read.
        (shown) =>
          shown.notifications.some((entry) => entry.id === item.id && entry.unread)
            ? Math.max(0, shown.unreadCount - 1)
            : shown.unreadCount,
      );
    restart(false, offset);
    onOpen(changePath(item.changeId));
  }

  const markAllRead = () =>
    markAll.run(
      true,
      async ({ step }) => {
        await step(markAllNotificationsRead());
        markAll.fail(null);
        markRead(
          () => true,
          () => 0,
        );
        // A notification may have come meanwhile: the list is asked for again rather than the mark
        // made over a load that is out, whose answer may hold it.
        void list.reload();
      },
      (failure) => (failure instanceof ApiError ? failedText : null),
    );

  const label = unreadCount > 0 ? `Notifications, ${unreadCount} unread` : 'Notifications';
  return (
    <div class="notification-bell" ref={containerRef}>
      <button
        type="button"
        class="bell-button"
        aria-label={label}
        aria-expanded={open}
        onClick={() => restart(!open, offset)}
      >
        <LineIcon name="bell" />
        {unreadCount > 0 && <span class="bell-badge">{unreadCount > 99 ? '99+' : String(unreadCount)}</span>}
      </button>
      {open && (
        <section class="bell-panel panel" aria-label="Notifications">
          <div class="bell-panel-row">
            {offset > 0 && (
              <button type="button" class="quiet-button" onClick={() => restart(true, 0)}>
                Latest
              </button>
            )}
            {unreadCount > 0 && (
              <button type="button" class="quiet-button bell-mark-all" onClick={() => void markAllRead()}>
                Mark all read
              </button>
            )}
          </div>
          {failed && <p class="company-error">{failedText}</p>}
          {!failed && items.length === 0 && (
            <p class="company-state">{loading ? 'Loading notifications.' : 'No notifications.'}</p>
          )}
          {items.length > 0 && (
            <ul class="bell-items">
              {items.map((item) => (
                <li key={item.id}>
                  <button
                    type="button"
                    class={item.unread ? 'bell-item unread' : 'bell-item'}
                    onClick={() => openItem(item)}
                  >
                    <span class="bell-item-meta">
                      {[
                        item.kind === 'intelligence' ? 'Intelligence' : 'Change',
                        item.companyName,
                        pageLabel(item.canonicalUrl),
                        relativeAge(item.occurredAt),
                      ].join(' · ')}
                    </span>
                    <span class="bell-item-title">{item.title}</span>
                    {item.summary !== item.title && <span class="bell-item-summary">{item.summary}</span>}
                  </button>
                </li>
              ))}
            </ul>
          )}
          {hasMore && (
            <button type="button" class="quiet-button" onClick={() => restart(true, offset + notificationPageSize)}>
              Earlier
            </button>
          )}
        </section>
      )}
    </div>
  );
}
