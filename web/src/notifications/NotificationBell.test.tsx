import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { reply } from '../test-support/fake-native';
import { afterReplies } from '../test-support/after-replies';
import { installService } from '../test-support/fake-service';
import { uuid } from '../test-support/uuid';
import { NotificationBell } from './NotificationBell';
import type { ApiRequest, NativeApiResponse } from '../api/host';

function item(n: number, overrides: Record<string, unknown> = {}) {
  return {
    id: uuid(n),
    kind: 'change',
    changeId: uuid(1000 + n),
    companyName: `Company ${n}`,
    canonicalUrl: 'https://shop.example.com/pricing',
    title: `Title ${n}`,
    summary: `Summary ${n}`,
    occurredAt: new Date(Date.now() - 5 * 60_000).toISOString(),
    unread: true,
    ...overrides,
  };
}

function page(offset: number, overrides: Record<string, unknown> = {}) {
  return {
    notifications: [item(offset + 1), item(offset + 2, { unread: false })],
    unreadCount: 3,
    limit: 20,
    offset,
    hasMore: offset === 0,
    ...overrides,
  };
}

let requests: ApiRequest[];
let answer: (request: ApiRequest) => NativeApiResponse | Promise<NativeApiResponse>;

beforeEach(() => {
  requests = installService([(request) => answer(request)]).requests;
  answer = (request) => {
    const offset = Number(new URL(request.url).searchParams.get('offset'));
    return reply(200, page(offset));
  };
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'visible' });
});

const listRequests = () => requests.filter((r) => r.method === 'GET').map((r) => new URL(r.url).search);
const bellButton = () => screen.getByRole('button', { name: /^Notifications/ });

// The panel open on its first page, after "Earlier" failed: the failure line shows.
async function openOnAFailedEarlierPage() {
  render(<NotificationBell onOpen={() => undefined} />);
  fireEvent.click(await screen.findByRole('button', { name: 'Notifications, 3 unread' }));
  const panel = await screen.findByRole('region', { name: 'Notifications' });
  await within(panel).findByText('Title 1');
  answer = () => reply(503, { error: 'down', message: 'Resting.' });
  fireEvent.click(within(panel).getByRole('button', { name: 'Earlier' }));
  const line = await within(panel).findByText('Notifications could not be loaded.');
  return { panel, line };
}

describe('badge', () => {
  test.each([
    [0, 'Notifications', null],
    [99, 'Notifications, 99 unread', '99'],
    [100, 'Notifications, 100 unread', '99+'],
  ])('an unread count of %i', async (count, name, badge) => {
    answer = () => reply(200, page(0, { unreadCount: count }));
    render(<NotificationBell onOpen={() => undefined} />);
    await waitFor(() => expect(requests).toHaveLength(1));
    const button = await screen.findByRole('button', { name });
    expect(button.querySelector('.bell-badge')?.textContent ?? null).toBe(badge);
  });
});

describe('panel', () => {
  test('"Earlier" pages on, "Latest" returns, and closing loads the first page', async () => {
    render(<NotificationBell onOpen={() => undefined} />);
    await waitFor(() => expect(listRequests()).toEqual(['?limit=20&offset=0']));
    fireEvent.click(bellButton());
    const panel = await screen.findByRole('region', { name: 'Notifications' });
    await within(panel).findByText('Title 1');
    expect(within(panel).queryByRole('button', { name: 'Latest' })).toBeNull();
    fireEvent.click(within(panel).getByRole('button', { name: 'Earlier' }));
    await within(panel).findByText('Title 21');
    expect(listRequests().at(-1)).toBe('?limit=20&offset=20');
    expect(within(panel).queryByRole('button', { name: 'Earlier' })).toBeNull();
    fireEvent.click(within(panel).getByRole('button', { name: 'Latest' }));
    await within(panel).findByText('Title 1');
    expect(listRequests().at(-1)).toBe('?limit=20&offset=0');
    fireEvent.click(within(panel).getByRole('button', { name: 'Earlier' }));
    await within(panel).findByText('Title 21');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('region', { name: 'Notifications' })).toBeNull();
    await waitFor(() => expect(listRequests().at(-1)).toBe('?limit=20&offset=0'));
    fireEvent.click(bellButton());
    expect(await screen.findByText('Title 1')).toBeInTheDocument();
  });

  test('an item shows its meta line, title and a differing summary; a click opens the change and marks it read', async () => {
    answer = () =>
      reply(
        200,
        page(0, {
          notifications: [item(1, { kind: 'intelligence' }), item(2, { summary: 'Title 2' })],
          unreadCount: 2,
        }),
      );
    const onOpen = vi.fn();
    render(<NotificationBell onOpen={onOpen} />);
    fireEvent.click(bellButton());
    const first = await screen.findByRole('button', { name: /Title 1/ });
    expect(first).toHaveTextContent('Intelligence · Company 1 · shop.example.com/pricing · 5m ago');
    expect(first).toHaveTextContent('Summary 1');
    const second = screen.getByRole('button', { name: /Title 2/ });
    expect(second.querySelector('.bell-item-summary')).toBeNull();
    fireEvent.click(first);
    expect(onOpen).toHaveBeenCalledWith(`/changes/${uuid(1001)}`);
    expect(screen.queryByRole('region', { name: 'Notifications' })).toBeNull();
    expect(bellButton()).toHaveAccessibleName('Notifications, 1 unread');
    await waitFor(() =>
      expect(requests.some((r) => r.method === 'POST' && r.url.endsWith(`/v1/notifications/${uuid(1)}/read`))).toBe(
        true,
      ),
    );
  });

  test.each([
    ['an item of another kind', page(0, { notifications: [item(1, { kind: 'other' })] })],
    ['a negative unread count', page(0, { unreadCount: -1 })],
    ['an item id that is not UUID text', page(0, { notifications: [item(1, { id: 'n1' })] })],
    ['a body that is not JSON', 'not json'],
  ])('a page with %s is refused as a whole, keeping the badge', async (_name, bad) => {
    render(<NotificationBell onOpen={() => undefined} />);
    await screen.findByRole('button', { name: 'Notifications, 3 unread' });
    answer = () => reply(200, bad);
    fireEvent.click(bellButton());
    expect(await screen.findByText('Notifications could not be loaded.')).toBeInTheDocument();
    expect(bellButton()).toHaveAccessibleName('Notifications, 3 unread');
  });

  test('read-all: a 500 shows the failure, a 2xx marks everything read and ends it', async () => {
    render(<NotificationBell onOpen={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Notifications, 3 unread' }));
    const panel = await screen.findByRole('region', { name: 'Notifications' });
    await within(panel).findByText('Title 1');
    answer = (request) => (request.method === 'POST' ? reply(500, { error: 'x', message: 'y' }) : reply(200, page(0)));
    fireEvent.click(within(panel).getByRole('button', { name: 'Mark all read' }));
    expect(await within(panel).findByText('Notifications could not be loaded.')).toBeInTheDocument();
    expect(bellButton()).toHaveAccessibleName('Notifications, 3 unread');
    // No list load lands meanwhile: the success itself ends the refusal.
    answer = (request) => (request.method === 'POST' ? reply(204) : new Promise(() => undefined));
    fireEvent.click(within(panel).getByRole('button', { name: 'Mark all read' }));
    await waitFor(() => expect(bellButton()).toHaveAccessibleName('Notifications'));
    expect(panel.querySelector('.bell-item.unread')).toBeNull();
    expect(within(panel).queryByRole('button', { name: 'Mark all read' })).toBeNull();
    expect(within(panel).queryByText('Notifications could not be loaded.')).toBeNull();
  });

  test('read-all under a page that failed marks what shows read and keeps the failure until that page loads', async () => {
    const { panel } = await openOnAFailedEarlierPage();
    let release: (answer: NativeApiResponse) => void = () => undefined;
    answer = (request) =>
      request.method === 'POST' ? reply(204) : new Promise<NativeApiResponse>((resolve) => (release = resolve));
    fireEvent.click(within(panel).getByRole('button', { name: 'Mark all read' }));
    await waitFor(() => expect(bellButton()).toHaveAccessibleName('Notifications'));
    expect(panel.querySelector('.bell-item.unread')).toBeNull();
    expect(within(panel).getByText('Notifications could not be loaded.')).toBeInTheDocument();
    await waitFor(() => expect(listRequests().at(-1)).toBe('?limit=20&offset=20'));
    release(reply(200, page(20, { unreadCount: 0 })));
    await within(panel).findByText('Title 21');
    expect(within(panel).queryByText('Notifications could not be loaded.')).toBeNull();
  });

  test('read-all that fails without a reply changes nothing: the failure line stays until a good load', async () => {
    const { panel, line } = await openOnAFailedEarlierPage();
    let unreachable: (failure: unknown) => void = () => undefined;
    answer = () => new Promise((_resolve, reject) => (unreachable = reject));
    fireEvent.click(within(panel).getByRole('button', { name: 'Mark all read' }));
    await waitFor(() => expect(requests.at(-1)?.method).toBe('POST'));
    expect(line).toBeInTheDocument();
    unreachable('The service could not be reached.');
    await afterReplies();
    expect(line).toBeInTheDocument();
    expect(bellButton()).toHaveAccessibleName('Notifications, 3 unread');
    answer = (request) => reply(200, page(Number(new URL(request.url).searchParams.get('offset'))));
    fireEvent.click(within(panel).getByRole('button', { name: 'Latest' }));
    await waitFor(() => expect(within(panel).queryByText('Notifications could not be loaded.')).toBeNull());
  });

  test('an empty list says so, and a press outside closes the panel', async () => {
    answer = () => reply(200, page(0, { notifications: [], unreadCount: 0, hasMore: false }));
    render(
      <div>
        <p>elsewhere</p>
        <NotificationBell onOpen={() => undefined} />
      </div>,
    );
    fireEvent.click(bellButton());
    expect(await screen.findByText('No notifications.')).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByText('No notifications.'));
    expect(screen.getByRole('region', { name: 'Notifications' })).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByText('elsewhere'));
    expect(screen.queryByRole('region', { name: 'Notifications' })).toBeNull();
  });
});

describe('refresh', () => {
  test('every 15 seconds while visible, no tick while hidden', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    render(<NotificationBell onOpen={() => undefined} />);
    await waitFor(() => expect(listRequests()).toHaveLength(1));
    await act(async () => {
      vi.advanceTimersByTime(15_000);
    });
    await waitFor(() => expect(listRequests()).toHaveLength(2));
    // A tick is skipped while a load runs: let this one finish first.
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'hidden' });
    await act(async () => {
      vi.advanceTimersByTime(45_000);
    });
    expect(listRequests()).toHaveLength(2);
    Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'visible' });
    await act(async () => {
      vi.advanceTimersByTime(15_000);
    });
    await waitFor(() => expect(listRequests()).toHaveLength(3));
  });

  // The service's count can be newer than the mark: a tick sent before it and answered after it
  // may bring a notification that came meanwhile.
  test('read-all while a tick is out shows what the service holds after it, not the mark over it', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    render(<NotificationBell onOpen={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Notifications, 3 unread' }));
    const panel = await screen.findByRole('region', { name: 'Notifications' });
    // A tick is skipped while a load runs: let the opening's load land first.
    await waitFor(() => expect(listRequests()).toHaveLength(2));
    await afterReplies();
    let answerTick: (answer: NativeApiResponse) => void = () => undefined;
    answer = () => new Promise((resolve) => (answerTick = resolve));
    await act(async () => {
      vi.advanceTimersByTime(15_000);
    });
    await waitFor(() => expect(listRequests()).toHaveLength(3));
    const arrived = page(0, {
      notifications: [item(99), item(1, { unread: false }), item(2, { unread: false })],
      unreadCount: 1,
    });
    let answerLater: (answer: NativeApiResponse) => void = () => undefined;
    answer = (request) => (request.method === 'POST' ? reply(204) : new Promise((resolve) => (answerLater = resolve)));
    fireEvent.click(within(panel).getByRole('button', { name: 'Mark all read' }));
    await waitFor(() => expect(bellButton()).toHaveAccessibleName('Notifications'));
    answerTick(reply(200, arrived));
    await afterReplies();
    answerLater(reply(200, arrived));
    await waitFor(() => expect(bellButton()).toHaveAccessibleName('Notifications, 1 unread'));
    expect(within(panel).getByRole('button', { name: /Title 99/ })).toHaveClass('unread');
    expect(within(panel).getByRole('button', { name: /Title 1/ })).not.toHaveClass('unread');
  });
});

describe('a reply that moves the offset', () => {
  test("the panel takes the reply's offset and loads that page", async () => {
    answer = (request) => {
      const asked = Number(new URL(request.url).searchParams.get('offset'));
      // The list shrank: the service answers the last page it still has.
      return reply(200, page(asked >= 20 ? 0 : asked, { hasMore: asked < 20 }));
    };
    render(<NotificationBell onOpen={() => undefined} />);
    fireEvent.click(bellButton());
    const panel = await screen.findByRole('region', { name: 'Notifications' });
    await within(panel).findByText('Title 1');
    fireEvent.click(within(panel).getByRole('button', { name: 'Earlier' }));
    await waitFor(() => expect(listRequests().slice(-2)).toEqual(['?limit=20&offset=20', '?limit=20&offset=0']));
    expect(within(panel).queryByRole('button', { name: 'Latest' })).toBeNull();
  });

  test('a service that keeps moving it is followed once, not in an endless round', async () => {
    render(<NotificationBell onOpen={() => undefined} />);
    fireEvent.click(bellButton());
    await screen.findByText('Title 1');
    answer = (request) => {
      const asked = Number(new URL(request.url).searchParams.get('offset'));
      return reply(200, page(asked + 20));
    };
    fireEvent.click(screen.getByRole('button', { name: 'Earlier' }));
    await waitFor(() => expect(listRequests().slice(-2)).toEqual(['?limit=20&offset=20', '?limit=20&offset=40']));
    await screen.findByText('Title 61');
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(listRequests().at(-1)).toBe('?limit=20&offset=40');
  });
});
