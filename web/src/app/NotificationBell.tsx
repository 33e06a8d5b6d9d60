import { useEffect, useRef, useState } from 'preact/hooks';
import * as v from 'valibot';
import { apiFetch } from '../api/client';
import { isAbortError } from '../api/errors';
import { LineIcon } from './icons';
import { notificationPageSchema, pageLabel, type NotificationItem } from './notification-records';
import { changePath } from './paths';
import { relativeAge } from './relative-age';

const pageSize = 20;
const refreshMs = 15_000;

interface LoadRequest {
  sequence: number;
  open: boolean;
  offset: number;
}

export function NotificationBell({ onOpen }: { onOpen: (path: string) => void }) {
  const [open, setOpen] = useState(false);
  const [unreadCount, setUnreadCount] = useState(0);
  const [items, setItems] = useState<NotificationItem[]>([]);
  const [offset, setOffset] = useState(0);
  const [hasMore, setHasMore] = useState(false);
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const [request, setRequest] = useState<LoadRequest>({ sequence: 0, open: false, offset: 0 });
  const inFlight = useRef(new Set<AbortController>());
  const view = useRef({ open: false, offset: 0 });
  view.current = { open, offset };
  const container = useRef<HTMLDivElement>(null);
  const mounted = useRef(true);

  async function load(pageOffset: number, byUser: boolean): Promise<void> {
    const controller = new AbortController();
    inFlight.current.add(controller);
    try {
      const response = await apiFetch(`/v1/notifications?limit=${pageSize}&offset=${pageOffset}`, {
        signal: controller.signal,
      });
      if (controller.signal.aborted || !mounted.current) return;
      let parsed: v.SafeParseResult<typeof notificationPageSchema> | null = null;
      if (response.ok) {
        try {
          parsed = v.safeParse(notificationPageSchema, response.json());
        } catch {
          parsed = null;
        }
      }
      if (!parsed || !parsed.success) {
        setFailed(true);
        return;
      }
      const page = parsed.output;
      setUnreadCount(page.unreadCount);
      setItems(page.notifications);
      setOffset(page.offset);
      setHasMore(page.hasMore);
      setFailed(false);
    } catch (failure) {
      if (!isAbortError(failure) && !controller.signal.aborted && mounted.current) setFailed(true);
    } finally {
      inFlight.current.delete(controller);
      if (byUser && !controller.signal.aborted && mounted.current) setLoading(false);
    }
  }

  // Opening, closing and paging abort what is in flight, load at once and restart the timer.
  useEffect(() => {
    for (const controller of inFlight.current) controller.abort();
    inFlight.current.clear();
    setLoading(true);
    void load(request.open ? request.offset : 0, true);
    const timer = setInterval(() => {
      if (document.visibilityState !== 'visible') return;
      void load(view.current.open ? view.current.offset : 0, false);
    }, refreshMs);
    return () => clearInterval(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [request.sequence]);

  useEffect(() => {
    mounted.current = true;
    const controllers = inFlight.current;
    return () => {
      mounted.current = false;
      for (const controller of controllers) controller.abort();
    };
  }, []);

  function restart(nextOpen: boolean, nextOffset: number) {
    setOpen(nextOpen);
    setOffset(nextOffset);
    setRequest((previous) => ({ sequence: previous.sequence + 1, open: nextOpen, offset: nextOffset }));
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
    void apiFetch(`/v1/notifications/${item.id}/read`, { method: 'POST' }).catch(() => undefined);
    setItems((current) => current.map((entry) => (entry.id === item.id ? { ...entry, unread: false } : entry)));
    if (item.unread) setUnreadCount((count) => Math.max(0, count - 1));
    restart(false, offset);
    onOpen(changePath(item.changeId));
  }

  async function markAllRead() {
    try {
      const response = await apiFetch('/v1/notifications/read-all', { method: 'POST' });
      if (!mounted.current) return;
      if (!response.ok) {
        setFailed(true);
        return;
      }
      setItems((current) => current.map((entry) => ({ ...entry, unread: false })));
      setUnreadCount(0);
    } catch {
      // No reply: nothing is known to have changed.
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
            <button type="button" class="quiet-button" onClick={() => restart(true, offset + pageSize)}>
              Earlier
            </button>
          )}
        </section>
      )}
    </div>
  );
}
