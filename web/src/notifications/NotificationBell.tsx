import { useEffect, useRef, useState } from 'preact/hooks';
import { ApiError, isAbortError } from '../api/errors';
import { relativeAge } from '../format/relative-age';
import { changePath } from '../links/paths';
import { useVisibleInterval } from '../loading/use-visible-interval';
import { LineIcon } from '../widgets/icons';
import { listNotifications, markAllNotificationsRead, markNotificationRead, notificationPageSize } from './notification-client';
import { pageLabel, type NotificationItem } from './notification-records';

const refreshMs = 15_000;

export function NotificationBell({ onOpen }: { onOpen: (path: string) => void }) {
  const [open, setOpen] = useState(false);
  const [unreadCount, setUnreadCount] = useState(0);
  const [items, setItems] = useState<NotificationItem[]>([]);
  const [offset, setOffset] = useState(0);
  const [hasMore, setHasMore] = useState(false);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  // Bumped by every opening, closing and paging, and by a reply that moved the offset.
  const [sequence, setSequence] = useState(0);
  const view = useRef({ open: false, offset: 0 });
  view.current = { open, offset };
  // What the first load of each sequence is: one a user's opening, closing or paging started
  // (it sets the loading flag), or the follow-up of a moved offset. Later loads sharing its
  // signal are the timer's ticks.
  const sequenceKinds = useRef(new Map<number, { byUser: boolean; followUp: boolean }>([[0, { byUser: true, followUp: false }]]));
  const sequenceNow = useRef(sequence);
  sequenceNow.current = sequence;
  const seenSignals = useRef(new WeakSet<AbortSignal>());
  const container = useRef<HTMLDivElement>(null);

  async function load(signal: AbortSignal): Promise<void> {
    const first = !seenSignals.current.has(signal);
    seenSignals.current.add(signal);
    const { byUser, followUp } = (first && sequenceKinds.current.get(sequenceNow.current)) || { byUser: false, followUp: false };
    const asked = view.current.open ? view.current.offset : 0;
    try {
      const page = await listNotifications(asked, signal);
      if (signal.aborted) return;
      setUnreadCount(page.unreadCount);
      setItems(page.notifications);
      setOffset(page.offset);
      setHasMore(page.hasMore);
      setFailed(false);
      // The service moved the offset: load that page, but follow it only once so a service that
      // keeps moving it cannot start an endless round of loads.
      if (page.offset !== asked && view.current.open && !followUp) {
        view.current = { open: true, offset: page.offset };
        restartAs({ byUser: false, followUp: true });
      }
    } catch (failure) {
      if (!isAbortError(failure) && !signal.aborted) setFailed(true);
    } finally {
      if (byUser && !signal.aborted) setLoading(false);
    }
  }

  // Opening, closing and paging abort what is in flight, load at once and restart the timer.
  useVisibleInterval(load, refreshMs, sequence);

  function restart(nextOpen: boolean, nextOffset: number) {
    setOpen(nextOpen);
    setOffset(nextOffset);
    setLoading(true);
    view.current = { open: nextOpen, offset: nextOffset };
    restartAs({ byUser: true, followUp: false });
  }

  function restartAs(kind: { byUser: boolean; followUp: boolean }) {
    setSequence((previous) => {
      sequenceKinds.current.clear();
      sequenceKinds.current.set(previous + 1, kind);
      return previous + 1;
    });
  }

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: MouseEvent) => {
      if (container.current && event.target instanceof Node && container.current.contains(event.target)) return;
      restart(false, view.current.offset);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') restart(false, view.current.offset);
    };
    document.addEventListener('mousedown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  function openItem(item: NotificationItem) {
    void markNotificationRead(item.id).catch(() => undefined);
    setItems((current) => current.map((entry) => (entry.id === item.id ? { ...entry, unread: false } : entry)));
    if (item.unread) setUnreadCount((count) => Math.max(0, count - 1));
    restart(false, offset);
    onOpen(changePath(item.changeId));
  }

  async function markAllRead() {
    try {
      await markAllNotificationsRead();
      setItems((current) => current.map((entry) => ({ ...entry, unread: false })));
      setUnreadCount(0);
    } catch (failure) {
      // A refusal is shown; without a reply nothing is known to have changed.
      if (failure instanceof ApiError) setFailed(true);
    }
  }

  const label = unreadCount > 0 ? `Notifications, ${unreadCount} unread` : 'Notifications';
  return (
    <div class="notification-bell" ref={container}>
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
          {failed && <p class="company-error">Notifications could not be loaded.</p>}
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
