import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { afterReplies } from '../test-support/after-replies';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { uuid } from '../test-support/uuid';
import { MonitoredPagesScreen } from './MonitoredPagesScreen';
import type { ApiRequest, NativeApiResponse } from '../api/host';

// Whole flows with many rows: room for a busy machine.
vi.setConfig({ testTimeout: 30_000 });

function monitored(n: number, changes: Record<string, unknown> = {}) {
  return {
    id: uuid(n),
    companyId: uuid(100),
    companyName: n % 2 ? 'Northwind' : 'Contoso',
    url: `https://shop${n}.example/pricing`,
    active: true,
    state: 'active',
    hasBaseline: true,
    busy: false,
    eligible: true,
    status: null,
    message: null,
    pageClassification: 'pricing',
    lastCheckedAt: '2026-03-04T09:05:00Z',
    lastChangeAt: null,
    ...changes,
  };
}

type Answer = (request: ApiRequest) => NativeApiResponse | Promise<NativeApiResponse>;
let requests: ApiRequest[];
let pages: ReturnType<typeof monitored>[];
let routes: Record<string, Answer>;

beforeEach(() => {
  requests = installService([
    async (request) => {
      const path = new URL(request.url).pathname;
      const action = /\/monitors\/[^/]+\/([a-z-]+)$/.exec(path);
      const route = routes[`${request.method} ${action ? `monitor ${action[1]}` : path}`];
      return route ? route(request) : reply(204);
    },
  ]).requests;
  pages = [
    monitored(1),
    monitored(2, { hasBaseline: false, lastCheckedAt: null }),
    monitored(3, { active: false, state: undefined }),
    monitored(4, { state: 'archived', active: false }),
    monitored(5, { busy: true, status: 'failed', eligible: false }),
  ];
  routes = {
    'GET /v1/monitoring/actions': () => reply(200, { canManage: true, pages }),
    'GET /v1/usage': () => reply(200, { pages: { used: 51, allowance: 50 } }),
    'POST /v1/monitoring/actions': () => reply(202, { queued: 2, skipped: 1 }),
  };
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const sent = (method: string, path: string) =>
  requests.filter((r) => r.method === method && new URL(r.url).pathname === path);
const snapshotLoads = () => sent('GET', '/v1/monitoring/actions').length;
const row = (title: RegExp | string) => screen.getByRole('button', { name: title }).closest('li') as HTMLElement;
// One tick of the 5-second poll, and its reply on screen.
const poll = async () => {
  await act(async () => void vi.advanceTimersByTime(5000));
  await afterReplies();
};

function openScreen() {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  return render(<MonitoredPagesScreen onOpenChange={() => undefined} />);
}

async function openMenuItem(rowTitle: RegExp, item: string) {
  fireEvent.click(within(row(rowTitle)).getByRole('button', { name: /^Actions for/ }));
  fireEvent.click(await screen.findByRole('menuitem', { name: item }));
}

describe('monitored pages', () => {
  test('rows, summary, filters and the over-limit line', async () => {
    openScreen();
    expect(screen.getByText('Loading monitored pages…')).toBeInTheDocument();
    await screen.findByText('1 / 50 slots'.replace('1 /', '51 /'));
    expect(screen.getByRole('status')).toHaveTextContent(
      'This workspace is monitoring 51 pages. The plan allows 50 pages. Pause or archive 1 page before adding or resuming pages. History stays available.',
    );
    expect(screen.getByText('51 / 50 slots')).toHaveClass('is-over');
    expect(screen.getByRole('group', { name: 'Monitored pages' })).toHaveTextContent('Active 3Paused 1Archived 1');
    const busy = row(/shop5/);
    expect(within(busy).getByText('Checking')).toHaveClass('is-attention');
    expect(within(busy).getByRole('button', { name: 'Checking…' })).toBeDisabled();
    expect(within(row(/shop2/)).getByText('Needs first check')).toBeInTheDocument();
    expect(within(row(/shop2/)).getByText('Not yet')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Check new pages (1)' })).toBeEnabled();
    fireEvent.click(screen.getByRole('button', { name: 'Paused 1' }));
    expect(within(row(/shop3/)).getByText('Paused')).toBeInTheDocument();
    expect(within(row(/shop3/)).queryByRole('button', { name: /Check now|Retry/ })).toBeNull();
    fireEvent.input(screen.getByRole('searchbox', { name: 'Search pages or companies' }), { target: { value: 'zzz' } });
    expect(screen.getByText('No pages match this search.')).toBeInTheDocument();
  });

  test.each([
    ['a usage reply without pages.used', () => reply(200, { pages: { allowance: 50 } })],
    ['a failed usage request', () => reply(500, { error: 'x', message: 'Down.' })],
  ])('%s reads "Slot limit unavailable" with no over-limit line', async (_, usage) => {
    routes['GET /v1/usage'] = usage;
    openScreen();
    await screen.findByText('Slot limit unavailable');
    expect(screen.queryByRole('status')).toBeNull();
  });

  test('a usage reply that arrives after the first snapshot is still shown', async () => {
    let release: () => void = () => undefined;
    routes['GET /v1/usage'] = () =>
      new Promise((resolve) => {
        release = () => resolve(reply(200, { pages: { used: 51, allowance: 50 } }));
      });
    openScreen();
    await screen.findByRole('button', { name: /shop1/ });
    await afterReplies();
    act(() => release());
    await screen.findByText('51 / 50 slots');
    expect(sent('GET', '/v1/usage')).toHaveLength(1);
  });

  test('a failed poll keeps the rows and shows its message; the next good poll clears it', async () => {
    openScreen();
    await screen.findByRole('button', { name: /shop1/ });
    routes['GET /v1/monitoring/actions'] = () => reply(503, { error: 'down', message: 'Service is resting.' });
    await poll();
    expect(await screen.findByRole('alert')).toHaveTextContent('Service is resting.');
    expect(screen.getByRole('button', { name: /shop1/ })).toBeInTheDocument();
    routes['GET /v1/monitoring/actions'] = () => reply(200, { canManage: true, pages: [{ id: 1 }] });
    await poll();
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Monitoring could not be loaded.'));
    routes['GET /v1/monitoring/actions'] = () => reply(200, { canManage: true, pages });
    await poll();
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  test.each([
    ['a message alone', reply(503, { message: 'Snapshots are being rebuilt.' }), 'Snapshots are being rebuilt.'],
    ['an error record', reply(503, { error: 'down', message: 'Service is resting.' }), 'Service is resting.'],
    ['no message', reply(500, { error: 'down' }), 'Monitored pages could not be loaded.'],
  ])('a refused snapshot with %s shows that sentence', async (_, answer, text) => {
    routes['GET /v1/monitoring/actions'] = () => answer;
    openScreen();
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(screen.queryByText('Loading monitored pages…')).toBeNull();
  });

  test.each([
    ['both counts', () => reply(202, { queued: 2, skipped: 1 }), null, '2 queued, 1 skipped.'],
    // The service took it: the list reloads, and there are no counts to tell.
    ['a count missing', () => reply(202, { queued: 2 }), null, null],
    ['a body that is not JSON', () => reply(202, 'queued!'), null, null],
    ['no body', () => reply(204), null, null],
    ['a refusal with a message', () => reply(409, { error: 'busy', message: 'Try later.' }), 'Try later.', null],
    ['a refusal with a message alone', () => reply(429, { message: 'The queue is full.' }), 'The queue is full.', null],
    ['a refusal without one', () => reply(500, {}), 'Monitoring could not be queued.', null],
  ])('"Check all now" answered with %s', async (_, answer, error, notice) => {
    routes['POST /v1/monitoring/actions'] = answer;
    openScreen();
    fireEvent.click(await screen.findByRole('button', { name: 'Check all now' }));
    const loadsBefore = snapshotLoads();
    if (error === null) {
      if (notice) expect(await screen.findByText(notice)).toHaveAttribute('role', 'status');
      await waitFor(() => expect(snapshotLoads()).toBe(loadsBefore + 1));
      if (!notice) expect(screen.queryByText(/queued/)).toBeNull();
      expect(screen.queryByRole('alert')).toBeNull();
    } else {
      expect(await screen.findByRole('alert')).toHaveTextContent(error!);
      expect(snapshotLoads()).toBe(loadsBefore);
    }
    expect(JSON.parse(sent('POST', '/v1/monitoring/actions')[0]!.body!)).toEqual({ action: 'check' });
    await waitFor(() => expect(screen.getByRole('button', { name: 'Check all now' })).toBeEnabled());
  });

  test('a row without a baseline queues its baseline for that page', async () => {
    openScreen();
    await screen.findByRole('button', { name: /shop2/ });
    fireEvent.click(within(row(/shop2/)).getByRole('button', { name: 'Check now' }));
    await screen.findByText('2 queued, 1 skipped.');
    expect(JSON.parse(sent('POST', '/v1/monitoring/actions')[0]!.body!)).toEqual({
      action: 'baseline',
      monitorId: uuid(2),
    });
  });

  test('the reload after an action asks afresh while an earlier poll is still out, and that poll cannot overwrite it', async () => {
    openScreen();
    await screen.findByRole('button', { name: /shop1/ });
    let releaseStale: (() => void) | null = null;
    routes['GET /v1/monitoring/actions'] = () =>
      new Promise((resolve) => {
        const stale = reply(200, { canManage: true, pages });
        releaseStale = () => resolve(stale);
      });
    await poll();
    expect(snapshotLoads()).toBe(2);
    pages = pages.map((page) => (page.id === uuid(1) ? { ...page, state: 'paused', active: false } : page));
    routes['GET /v1/monitoring/actions'] = () => reply(200, { canManage: true, pages });
    await openMenuItem(/shop1/, 'Pause');
    fireEvent.click(screen.getByRole('button', { name: 'Pause' }));
    await screen.findByText('Monitoring paused. History remains available.');
    await waitFor(() => expect(snapshotLoads()).toBe(3));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Paused 2' })).toBeInTheDocument());
    act(() => releaseStale!());
    await act(async () => undefined);
    expect(screen.getByRole('button', { name: 'Paused 2' })).toBeInTheDocument();
    expect(sent('POST', `/v1/companies/${uuid(100)}/monitors/${uuid(1)}/pause`)).toHaveLength(1);
  });

  test.each([
    ['success', () => reply(204), 'Monitoring paused. History remains available.'],
    ['failure', () => reply(500, { error: 'x', message: 'Could not pause.' }), 'Could not pause.'],
  ])('the dialog closes after %s', async (_, answer, text) => {
    routes['POST monitor pause'] = answer;
    openScreen();
    await screen.findByRole('button', { name: /shop1/ });
    await openMenuItem(/shop1/, 'Pause');
    expect(screen.getByRole('dialog', { name: 'Pause monitoring' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Pause' }));
    await screen.findByText(text);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  test('polls keep an open dialog with its typed address, and an open menu', async () => {
    openScreen();
    await screen.findByRole('button', { name: /shop1/ });
    await openMenuItem(/shop1/, 'Replace Page');
    const field = screen.getByRole('textbox', { name: 'Replacement URL' });
    expect(screen.getByRole('button', { name: 'Replace Page' })).toBeDisabled();
    fireEvent.input(field, { target: { value: '  https://shop1.example/plans  ' } });
    fireEvent.click(within(row(/shop2/)).getByRole('button', { name: /^Actions for/ }));
    pages = pages.map((page) => ({ ...page, lastCheckedAt: '2026-03-05T10:00:00Z' }));
    await poll();
    await waitFor(() => expect(snapshotLoads()).toBe(2));
    await act(async () => undefined);
    expect(screen.getByRole('textbox', { name: 'Replacement URL' })).toHaveValue('https://shop1.example/plans');
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.mouseDown(document.body);
    fireEvent.click(screen.getByRole('button', { name: 'Replace Page' }));
    await screen.findByText('The page URL was updated.');
    const [request] = sent('POST', `/v1/companies/${uuid(100)}/monitors/${uuid(1)}/replace`);
    expect(JSON.parse(request!.body!)).toEqual({ url: 'https://shop1.example/plans' });
  });

  test('a poll that brings a new page empties the search; the page count change asks for usage again', async () => {
    openScreen();
    await screen.findByRole('button', { name: /shop1/ });
    await waitFor(() => expect(sent('GET', '/v1/usage')).toHaveLength(1));
    const usageBefore = 1;
    const search = screen.getByRole('searchbox', { name: 'Search pages or companies' });
    fireEvent.input(search, { target: { value: 'Northwind' } });
    await poll();
    await act(async () => undefined);
    expect(search).toHaveValue('Northwind');
    expect(sent('GET', '/v1/usage')).toHaveLength(usageBefore);
    pages = [...pages, monitored(6)];
    await poll();
    await waitFor(() => expect(snapshotLoads()).toBe(3));
    await waitFor(() => expect(search).toHaveValue(''));
    await waitFor(() => expect(sent('GET', '/v1/usage')).toHaveLength(usageBefore + 1));
    // The earlier list coming back does not bring back the earlier search.
    pages = pages.slice(0, -1);
    await poll();
    await waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(3));
    expect(search).toHaveValue('');
  });

  test('an empty workspace, and no manage right', async () => {
    pages = [];
    openScreen();
    await screen.findByText('Add monitored pages from a company’s website to start capturing evidence.');
    expect(screen.queryByRole('searchbox')).toBeNull();
    cleanup();
    pages = [monitored(1)];
    routes['GET /v1/monitoring/actions'] = () => reply(200, { canManage: false, pages });
    openScreen();
    expect(await screen.findByRole('button', { name: 'Check all now' })).toBeDisabled();
    expect(within(row(/shop1/)).getByRole('button', { name: 'Check now' })).toBeDisabled();
    fireEvent.click(within(row(/shop1/)).getByRole('button', { name: /^Actions for/ }));
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual([
      'Capture History',
      'Geographic Capture',
    ]);
  });
});
