import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ApiError } from '../api/errors';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { deleteWatchlist, getWatchlist, removeWatchlistMember } from './watchlist-client';
import type { WatchlistMember } from './watchlist-records';
import { availableCompanies, memberCountText, withMember } from './watchlist-rules';
import { WatchlistScreen } from './WatchlistScreen';
import { WatchlistsScreen } from './WatchlistsScreen';
import type { ApiRequest, NativeApiResponse } from '../api/host';

const id = (prefix: string, n: number) => `${prefix}0000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const member = (name: string, companyId: string): WatchlistMember => ({
  companyId,
  name,
  addedAt: '2026-01-02T00:00:00Z',
});
const company = (name: string, companyId: string) => ({
  id: companyId,
  name,
  archivedAt: null,
  createdAt: '2026-01-01T00:00:00Z',
  updatedAt: '2026-01-01T00:00:00Z',
});

describe('rules', () => {
  test('an added member is sorted in by name at base sensitivity, then by company id', () => {
    const start = [member('beta', id('b', 1)), member('Alpha', id('a', 1))];
    const after = withMember(start, member('alpha', id('c', 1)));
    expect(after.map((m) => m.name)).toEqual(['Alpha', 'alpha', 'beta']);
    // Adding the same company again replaces it rather than listing it twice.
    expect(withMember(after, member('Älpha', id('a', 1))).map((m) => [m.name, m.companyId])).toEqual([
      ['Älpha', id('a', 1)],
      ['alpha', id('c', 1)],
      ['beta', id('b', 1)],
    ]);
  });

  test('companies offered for adding leave out members and go by name, then id', () => {
    const companies = [company('Zed', id('a', 1)), company('émile', id('b', 2)), company('Emile', id('a', 3))];
    expect(availableCompanies(companies, [member('Zed', id('a', 1))]).map((c) => c.id)).toEqual([
      id('a', 3),
      id('b', 2),
    ]);
  });

  test.each([
    [0, 'No companies'],
    [1, '1 company'],
    [2, '2 companies'],
  ])('%i members read %s', (count, text) => {
    expect(memberCountText(count)).toBe(text);
  });
});

// An in-memory service for the screens: a route table over method and path.
let requests: ApiRequest[];
let routes: Record<string, (request: ApiRequest) => NativeApiResponse | Promise<NativeApiResponse>>;

beforeEach(() => {
  requests = installService([
    async (request) => {
      const key = `${request.method} ${new URL(request.url).pathname}`;
      const route = routes[key];
      return route ? route(request) : reply(404, { error: 'not_found', message: `No route ${key}` });
    },
  ]).requests;
  routes = {};
});
afterEach(cleanup);

const watchlistRecord = (n: number, overrides: Record<string, unknown> = {}) => ({
  id: id('e', n),
  name: `List ${n}`,
  description: null,
  createdAt: '2026-03-01T10:00:00Z',
  updatedAt: '2026-03-04T10:00:00Z',
  ...overrides,
});

describe('client', () => {
  test.each([
    ['204 without a body', () => reply(204)],
    ['200 with a body', () => reply(200, { deleted: true })],
  ])('deleting a watchlist succeeds on %s', async (_name, answer) => {
    routes[`DELETE /v1/watchlists/${encodeURIComponent('a/b')}`] = answer;
    await expect(deleteWatchlist('a/b')).resolves.toBeUndefined();
    expect(requests[0].url).toBe('https://api.example.test/v1/watchlists/a%2Fb');
  });

  test.each([
    ['a service message', reply(409, { error: 'conflict', message: 'Busy.' }), 'Busy.', 409],
    ['an error body without message', reply(500, { error: 'broken' }), 'The company could not be removed.', 500],
    ['a body that is not JSON', reply(502, '<html>'), 'The company could not be removed.', 502],
  ])('a failed removal with %s', async (_name, answer, message, status) => {
    routes[`DELETE /v1/watchlists/${id('e', 1)}/members/${id('a', 1)}`] = () => answer;
    const failure = await removeWatchlistMember(id('e', 1), id('a', 1)).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ name: 'ApiError', message, status });
  });

  test('a 2xx reply that is not the record fails with the fallback', async () => {
    routes[`GET /v1/watchlists/${id('e', 1)}`] = () =>
      reply(200, { watchlist: watchlistRecord(1), members: [{ name: 'x' }] });
    await expect(getWatchlist(id('e', 1))).rejects.toMatchObject({ message: 'The watchlist could not be loaded.' });
  });
});

describe('WatchlistsScreen', () => {
  test('loads the list, refuses a blank name and opens a created watchlist', async () => {
    routes['GET /v1/watchlists'] = () =>
      reply(200, {
        watchlists: [
          { ...watchlistRecord(1, { description: 'Main rivals' }), memberCount: 1 },
          { ...watchlistRecord(2), memberCount: 0 },
        ],
      });
    const onOpen = vi.fn();
    render(<WatchlistsScreen onOpenWatchlist={onOpen} />);
    expect(screen.getByText('Loading watchlists…')).toBeInTheDocument();
    const first = await screen.findByRole('link', { name: /List 1/ });
    expect(first).toHaveAttribute('href', `/watchlists/${id('e', 1)}`);
    expect(first).toHaveTextContent('Main rivals');
    expect(first).toHaveTextContent('1 company · Updated');
    expect(screen.getByRole('link', { name: /List 2/ })).toHaveTextContent('No companies · Updated');
    expect(screen.getByRole('link', { name: 'About watchlists' })).toHaveAttribute('href', '/help/what-watchlists-are');

    fireEvent.click(first, { ctrlKey: true });
    expect(onOpen).not.toHaveBeenCalled();
    fireEvent.click(first);
    expect(onOpen).toHaveBeenCalledWith(id('e', 1));

    fireEvent.click(screen.getByRole('button', { name: 'Create Watchlist' }));
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Enter a watchlist name.');
    expect(requests.filter((r) => r.method === 'POST')).toEqual([]);

    let release: (answer: NativeApiResponse) => void = () => undefined;
    routes['POST /v1/watchlists'] = () => new Promise((resolve) => (release = resolve));
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: '  Rivals  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(await screen.findByRole('button', { name: 'Creating…' })).toBeDisabled();
    expect(JSON.parse(requests.at(-1)?.body ?? '')).toEqual({ name: 'Rivals', description: '' });
    await act(async () => release(reply(500, { error: 'x', message: 'Name taken.' })));
    expect(await screen.findByRole('alert')).toHaveTextContent('Name taken.');

    routes['POST /v1/watchlists'] = () => reply(201, { watchlist: watchlistRecord(9, { name: 'Rivals' }) });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(onOpen).toHaveBeenLastCalledWith(id('e', 9)));
    expect(
      screen.getAllByRole('link', { name: /List|Rivals/ }).map((l) => l.querySelector('strong')?.textContent),
    ).toEqual(['Rivals', 'List 1', 'List 2']);
    expect(screen.getByRole('button', { name: 'Create Watchlist' })).toBeInTheDocument();
  });

  test('a failed load offers "Try again"; an empty list says how to start', async () => {
    routes['GET /v1/watchlists'] = () => reply(503, { error: 'down', message: 'Service unavailable.' });
    render(<WatchlistsScreen onOpenWatchlist={() => undefined} />);
    expect(await screen.findByText('Service unavailable.')).toBeInTheDocument();
    routes['GET /v1/watchlists'] = () => reply(200, { watchlists: [] });
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(
      await screen.findByText('No watchlists yet. Create one to group the companies you care about.'),
    ).toBeInTheDocument();
  });
});

describe('WatchlistScreen', () => {
  const props = () => ({ onWatchlists: vi.fn(), onOpenCompany: vi.fn(), onCompanies: vi.fn() });

  function serve(n: number, members: WatchlistMember[], companies: ReturnType<typeof company>[]) {
    routes[`GET /v1/watchlists/${id('e', n)}`] = () => reply(200, { watchlist: watchlistRecord(n), members });
    routes['GET /v1/companies'] = () => reply(200, { companies, canManage: true });
  }

  // beta listed, the add form open on Alpha; the add's answer waits for `added`.
  async function chooseAlphaWithTheAddHeld() {
    serve(1, [member('beta', id('b', 1))], [company('beta', id('b', 1)), company('Alpha', id('a', 1))]);
    render(<WatchlistScreen watchlistId={id('e', 1)} {...props()} />);
    const section = await screen.findByRole('region', { name: 'Companies' });
    fireEvent.click(await within(section).findByRole('button', { name: 'Add Company' }));
    fireEvent.change(within(section).getByLabelText('Company'), { target: { value: id('a', 1) } });
    let release: (answer: NativeApiResponse) => void = () => undefined;
    routes[`POST /v1/watchlists/${id('e', 1)}/members`] = () => new Promise((resolve) => (release = resolve));
    return { section, added: (answer: NativeApiResponse) => release(answer) };
  }

  test('adding a company inserts it in member order; removing takes it out', async () => {
    const companies = [company('beta', id('b', 1)), company('Alpha', id('a', 1)), company('alpha', id('c', 1))];
    serve(1, [member('beta', id('b', 1)), member('Alpha', id('a', 1))], companies);
    const handlers = props();
    render(<WatchlistScreen watchlistId={id('e', 1)} {...handlers} />);
    const section = await screen.findByRole('region', { name: 'Companies' });
    // Members come in the service's order until something changes them.
    await waitFor(() =>
      expect(
        within(section)
          .getAllByRole('listitem')
          .map((li) => li.querySelector('a')?.textContent),
      ).toEqual(['beta', 'Alpha']),
    );

    fireEvent.click(await within(section).findByRole('button', { name: 'Add Company' }));
    fireEvent.click(within(section).getByRole('button', { name: 'Add' }));
    expect(within(section).getByRole('alert')).toHaveTextContent('Choose a company.');
    fireEvent.change(within(section).getByLabelText('Company'), { target: { value: id('c', 1) } });
    routes[`POST /v1/watchlists/${id('e', 1)}/members`] = () => reply(201, { member: member('alpha', id('c', 1)) });
    fireEvent.click(within(section).getByRole('button', { name: 'Add' }));
    await waitFor(() =>
      expect(
        within(section)
          .getAllByRole('listitem')
          .map((li) => li.querySelector('a')?.textContent),
      ).toEqual(['Alpha', 'alpha', 'beta']),
    );
    // With every company a member, there is nothing left to offer.
    expect(within(section).queryByRole('button', { name: 'Add Company' })).toBeNull();
    expect(
      within(section).getByText('Every company in this workspace is already in this watchlist.'),
    ).toBeInTheDocument();

    fireEvent.click(within(section).getByRole('link', { name: 'beta' }));
    expect(handlers.onOpenCompany).toHaveBeenCalledWith(id('b', 1));

    routes[`DELETE /v1/watchlists/${id('e', 1)}/members/${id('b', 1)}`] = () =>
      reply(500, { error: 'x', message: 'Try later.' });
    fireEvent.click(within(section).getByRole('button', { name: 'Remove beta' }));
    expect(await within(section).findByRole('alert')).toHaveTextContent('Try later.');
    routes[`DELETE /v1/watchlists/${id('e', 1)}/members/${id('b', 1)}`] = () => reply(204);
    fireEvent.click(within(section).getByRole('button', { name: 'Remove beta' }));
    await waitFor(() => expect(within(section).queryByRole('link', { name: 'beta' })).toBeNull());
    expect(within(section).queryByRole('alert')).toBeNull();
    expect(within(section).getByRole('button', { name: 'Add Company' })).toBeInTheDocument();
  });

  test('a removal started while an add runs leaves "Adding…" busy, so no second add can go', async () => {
    const { section, added } = await chooseAlphaWithTheAddHeld();
    routes[`DELETE /v1/watchlists/${id('e', 1)}/members/${id('b', 1)}`] = () => new Promise(() => undefined);
    const sent = (method: string) => requests.filter((r) => r.method === method);
    fireEvent.click(within(section).getByRole('button', { name: 'Add' }));
    await waitFor(() => expect(sent('POST')).toHaveLength(1));
    fireEvent.click(within(section).getByRole('button', { name: 'Remove beta' }));
    await waitFor(() => expect(sent('DELETE')).toHaveLength(1));
    expect(within(section).getByRole('button', { name: 'Adding…' })).toBeDisabled();
    expect(within(section).getByRole('button', { name: 'Remove beta' })).toHaveTextContent('Removing…');
    fireEvent.submit(within(section).getByRole('button', { name: 'Adding…' }).closest('form')!);
    added(reply(201, { member: member('Alpha', id('a', 1)) }));
    await within(section).findByRole('link', { name: 'Alpha' });
    expect(sent('POST')).toHaveLength(1);
  });

  test('an add that succeeds closes its form and leaves the failure of a removal made meanwhile', async () => {
    const { section, added } = await chooseAlphaWithTheAddHeld();
    routes[`DELETE /v1/watchlists/${id('e', 1)}/members/${id('b', 1)}`] = () =>
      reply(500, { error: 'x', message: 'Try later.' });
    fireEvent.click(within(section).getByRole('button', { name: 'Add' }));
    await waitFor(() => expect(requests.filter((r) => r.method === 'POST')).toHaveLength(1));
    fireEvent.click(within(section).getByRole('button', { name: 'Remove beta' }));
    expect(await within(section).findByRole('alert')).toHaveTextContent('Try later.');
    added(reply(201, { member: member('Alpha', id('a', 1)) }));
    await within(section).findByRole('link', { name: 'Alpha' });
    expect(within(section).queryByLabelText('Company')).toBeNull();
    expect(within(section).getByRole('link', { name: 'beta' })).toBeInTheDocument();
    expect(within(section).getByRole('alert')).toHaveTextContent('Try later.');
  });

  test('an empty workspace points to the companies; an empty watchlist says so', async () => {
    serve(1, [], []);
    const handlers = props();
    render(<WatchlistScreen watchlistId={id('e', 1)} {...handlers} />);
    const section = await screen.findByRole('region', { name: 'Companies' });
    await within(section).findByText(/No companies yet\./);
    expect(section).toHaveTextContent('No companies yet. Add a company before placing one here.');
    expect(within(section).queryByText('No companies in this watchlist yet.')).toBeNull();
    fireEvent.click(within(section).getByRole('link', { name: 'Add a company' }));
    expect(handlers.onCompanies).toHaveBeenCalled();

    cleanup();
    serve(1, [], [company('Acme', id('a', 1))]);
    routes['GET /v1/companies'] = () => reply(200, { companies: 'nope' });
    render(<WatchlistScreen watchlistId={id('e', 1)} {...props()} />);
    const again = await screen.findByRole('region', { name: 'Companies' });
    expect(await within(again).findByText('Companies could not be loaded.')).toBeInTheDocument();
    expect(within(again).getByText('No companies in this watchlist yet.')).toBeInTheDocument();
  });

  test('edit saves the trimmed name; delete accepts a 200, and a failure stays on the watchlist', async () => {
    serve(1, [], [company('Acme', id('a', 1))]);
    const handlers = props();
    render(<WatchlistScreen watchlistId={id('e', 1)} {...handlers} />);
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Watchlist');
    expect(screen.getByText('Companies collected in this workspace.')).toBeInTheDocument();
    await screen.findByRole('heading', { level: 1, name: 'List 1' });

    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    expect(screen.getByLabelText('Name')).toHaveValue('List 1');
    routes[`PATCH /v1/watchlists/${id('e', 1)}`] = (request) => {
      const body = JSON.parse(request.body ?? '{}');
      return reply(200, { watchlist: watchlistRecord(1, body) });
    };
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: ' Renamed ' } });
    fireEvent.input(screen.getByLabelText('Description'), { target: { value: 'Notes' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByRole('heading', { level: 1, name: 'Renamed' });
    expect(screen.getByRole('heading', { level: 1 }).nextElementSibling).toHaveTextContent(/^Notes · Updated /);

    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(screen.getByText('Delete this watchlist? The companies stay in this workspace.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Edit' })).toBeNull();
    routes[`DELETE /v1/watchlists/${id('e', 1)}`] = () => reply(403, { error: 'forbidden', message: 'Not allowed.' });
    fireEvent.click(screen.getByRole('button', { name: 'Delete watchlist' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Not allowed.');
    expect(screen.getByRole('button', { name: 'Delete watchlist' })).toBeEnabled();
    expect(handlers.onWatchlists).not.toHaveBeenCalled();

    routes[`DELETE /v1/watchlists/${id('e', 1)}`] = () => reply(200, { watchlist: watchlistRecord(1) });
    fireEvent.click(screen.getByRole('button', { name: 'Delete watchlist' }));
    await waitFor(() => expect(handlers.onWatchlists).toHaveBeenCalledTimes(1));
  });

  test('another watchlist closes the delete confirmation and loads again', async () => {
    serve(1, [], []);
    serve(2, [], []);
    const { rerender } = render(<WatchlistScreen watchlistId={id('e', 1)} {...props()} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Delete' }));
    expect(screen.getByRole('button', { name: 'Delete watchlist' })).toBeInTheDocument();
    rerender(<WatchlistScreen watchlistId={id('e', 2)} {...props()} />);
    expect(screen.queryByRole('button', { name: 'Delete watchlist' })).toBeNull();
    await screen.findByRole('heading', { level: 1, name: 'List 2' });
    expect(screen.getByRole('button', { name: 'Delete' })).toBeInTheDocument();
  });

  test('a failed load shows the message, and "Try again" loads both again', async () => {
    routes[`GET /v1/watchlists/${id('e', 1)}`] = () => reply(404, { error: 'not_found', message: 'Gone.' });
    routes['GET /v1/companies'] = () => reply(200, { companies: [], canManage: true });
    render(<WatchlistScreen watchlistId={id('e', 1)} {...props()} />);
    expect(await screen.findByText('Gone.')).toBeInTheDocument();
    serve(1, [], []);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await screen.findByRole('heading', { level: 1, name: 'List 1' });
    expect(requests.filter((r) => r.url.endsWith('/v1/companies'))).toHaveLength(2);
  });

  // A failed command's sentence may carry anything the native side saw; the screens show their own.
  const nativeFailure = () =>
    Promise.reject('Request failed: https://api.example.test/v1?token=secret') as Promise<NativeApiResponse>;
  test.each([
    ['loading the watchlist', 'GET watchlist', null, 'The watchlist could not be loaded.'],
    ['loading the companies', 'GET /v1/companies', null, 'Companies could not be loaded.'],
    [
      'saving',
      'PATCH watchlist',
      (section: HTMLElement) => {
        fireEvent.click(within(section).getByRole('button', { name: 'Edit' }));
        fireEvent.click(within(section).getByRole('button', { name: 'Save' }));
      },
      'The watchlist could not be saved.',
    ],
    [
      'deleting',
      'DELETE watchlist',
      (section: HTMLElement) => {
        fireEvent.click(within(section).getByRole('button', { name: 'Delete' }));
        fireEvent.click(within(section).getByRole('button', { name: 'Delete watchlist' }));
      },
      'The watchlist could not be deleted.',
    ],
    [
      'adding a company',
      'POST members',
      (section: HTMLElement) => {
        fireEvent.click(within(section).getByRole('button', { name: 'Add Company' }));
        fireEvent.change(within(section).getByLabelText('Company'), { target: { value: id('a', 1) } });
        fireEvent.click(within(section).getByRole('button', { name: 'Add' }));
      },
      'The company could not be added.',
    ],
    [
      'removing a company',
      'DELETE member',
      (section: HTMLElement) => {
        fireEvent.click(within(section).getByRole('button', { name: 'Remove beta' }));
      },
      'The company could not be removed.',
    ],
  ] as const)("a native failure while %s shows the screen's own sentence", async (_name, route, act, sentence) => {
    serve(1, [member('beta', id('b', 1))], [company('beta', id('b', 1)), company('Acme', id('a', 1))]);
    const keys: Record<string, string> = {
      'GET watchlist': `GET /v1/watchlists/${id('e', 1)}`,
      'GET /v1/companies': 'GET /v1/companies',
      'PATCH watchlist': `PATCH /v1/watchlists/${id('e', 1)}`,
      'DELETE watchlist': `DELETE /v1/watchlists/${id('e', 1)}`,
      'POST members': `POST /v1/watchlists/${id('e', 1)}/members`,
      'DELETE member': `DELETE /v1/watchlists/${id('e', 1)}/members/${id('b', 1)}`,
    };
    routes[keys[route]] = nativeFailure;
    render(<WatchlistScreen watchlistId={id('e', 1)} {...props()} />);
    if (act) {
      await screen.findByRole('heading', { level: 1, name: 'List 1' });
      await screen.findByRole('button', { name: 'Add Company' });
      act(document.body);
    }
    expect(await screen.findByText(sentence)).toBeInTheDocument();
    expect(document.body.textContent).not.toContain('token=secret');
  });

  test("a native failure while creating a watchlist shows the screen's own sentence", async () => {
    routes['GET /v1/watchlists'] = () => reply(200, { watchlists: [] });
    routes['POST /v1/watchlists'] = nativeFailure;
    render(<WatchlistsScreen onOpenWatchlist={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Create Watchlist' }));
    fireEvent.input(screen.getByLabelText('Name'), { target: { value: 'Rivals' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('The watchlist could not be created.');
    expect(document.body.textContent).not.toContain('token=secret');
  });
});
