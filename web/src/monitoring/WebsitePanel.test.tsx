import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { resetClientState } from '../api/client';
import { change } from '../test-support/change-fixtures';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { uuid } from '../test-support/uuid';
import { WebsitePanel } from './WebsitePanel';
import type { ApiRequest, NativeApiResponse } from '../api/host';

// Whole flows with many rows: room for a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const companyId = uuid(500);
const host = 'a.example';
const base = `/v1/companies/${companyId}/domains/${host}`;
const mark = (n: number) => ({
  observationId: uuid(n),
  capturedAt: '2026-03-01T10:00:00Z',
  retainedAt: '2026-03-01T10:00:00Z',
});

function available(n: number) {
  return {
    url: `https://a.example/p${n}`,
    classification: n === 1 ? 'pricing' : 'other',
    monitored: false,
    state: 'available',
  };
}
function monitoredPage(n: number, changes: Record<string, unknown> = {}) {
  return {
    url: `https://a.example/m${n}`,
    classification: 'other',
    monitored: true,
    monitorId: uuid(n),
    state: 'active',
    baseline: mark(1000 + n),
    latest: mark(1000 + n),
    lastCheckedAt: '2026-03-02T10:00:00Z',
    lastResult: 'unchanged',
    ...changes,
  };
}

type Answer = (request: ApiRequest) => NativeApiResponse | Promise<NativeApiResponse>;
let requests: ApiRequest[];
let pages: Record<string, unknown>[] | null;
let routes: Record<string, Answer>;

const discoveryReply = () =>
  reply(200, {
    discovery:
      pages === null
        ? null
        : {
            host,
            requestedUrl: 'https://a.example/',
            finalUrl: 'https://a.example/',
            capturedAt: '2026-03-01T10:00:00Z',
            pages,
          },
  });

beforeEach(() => {
  requests = installService([
    async (request) => {
      const path = new URL(request.url).pathname;
      const action = /\/monitors\/[^/]+\/([a-z-]+)$/.exec(path);
      const route = routes[`${request.method} ${action ? `monitor ${action[1]}` : path}`];
      return route ? route(request) : reply(404, { error: 'nf', message: 'No such endpoint.' });
    },
  ]).requests;
  localStorage.clear();
  pages = [
    monitoredPage(1),
    monitoredPage(2, { state: 'paused' }),
    ...Array.from({ length: 41 }, (_, i) => available(i + 1)),
  ];
  routes = {
    [`GET ${base}/discovery`]: discoveryReply,
    [`POST ${base}/discovery`]: discoveryReply,
    [`POST ${base}/discovery/selections`]: () => reply(201, { pages: [] }),
    [`POST ${base}/checks`]: () => reply(202, { queued: 1, skipped: 0 }),
    [`POST ${base}/baseline`]: () => reply(202, { queued: 1, skipped: 0 }),
    [`GET ${base}/changes`]: () => reply(200, { changes: [], limit: 5 }),
  };
});
afterEach(cleanup);

const sent = (method: string, path: string) =>
  requests.filter((r) => r.method === method && new URL(r.url).pathname === path);
const openPanel = (props: Partial<Parameters<typeof WebsitePanel>[0]> = {}) =>
  render(
    <WebsitePanel
      companyId={companyId}
      host={host}
      companyName="Acme"
      canManage
      companyArchived={false}
      onOpenChange={() => undefined}
      {...props}
    />,
  );
const row = (address: string) => screen.getByText(address, { selector: '.monitor-url' }).closest('li') as HTMLElement;
const checkbox = (n: number) => screen.getByRole('checkbox', { name: `Select https://a.example/p${n}` });

describe('website panel', () => {
  test('a website never discovered', async () => {
    pages = null;
    openPanel();
    await screen.findByText('No pages are monitored yet.');
    expect(screen.getByRole('button', { name: /a\.example/ })).toHaveTextContent('0 monitored');
    fireEvent.click(screen.getByRole('button', { name: 'Add monitored pages' }));
    expect(screen.getByText('No additional pages to monitor.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Hide page selection' })).toBeInTheDocument();
  });

  test('select all across pager pages, keep it over hiding the list, and monitor it', async () => {
    openPanel();
    const toggle = await screen.findByRole('button', { name: /a\.example/ });
    await waitFor(() => expect(toggle).toHaveTextContent('1 active · 1 paused · 0 archived'));
    fireEvent.click(screen.getByRole('button', { name: 'Add monitored pages' }));
    expect(screen.getByText('Page 1 of 3')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Previous' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByText('Page 2 of 3')).toBeInTheDocument();
    fireEvent.click(checkbox(25));
    fireEvent.click(screen.getByRole('button', { name: 'Select all' }));
    expect(screen.getByText('Page 2 of 3')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Monitor Selected (41)' })).toBeEnabled();
    fireEvent.click(checkbox(25));
    fireEvent.click(checkbox(25));
    expect(screen.getByRole('button', { name: 'Monitor Selected (41)' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Hide page selection' }));
    fireEvent.click(screen.getByRole('button', { name: 'Add monitored pages' }));
    expect(checkbox(21)).toBeChecked();
    // The service has meanwhile started monitoring p3: it is no longer counted or sent.
    pages = pages!.map((page) => (page.url === 'https://a.example/p3' ? monitoredPage(3, { url: page.url }) : page));
    fireEvent.click(
      screen.getByRole('button', { name: 'Discover Pages' }).closest('section')!.querySelector('.website-toggle')!,
    );
    fireEvent.click(screen.getByRole('button', { name: /a\.example/ }));
    expect(sessionStorage.getItem('quorvane.website-sections')).toBe(`{"${companyId}":{"a.example":true}}`);
    fireEvent.click(screen.getByRole('button', { name: 'Discover Pages' }));
    await screen.findByRole('button', { name: 'Monitor Selected (0)' });
    fireEvent.click(screen.getByRole('button', { name: 'Select all' }));
    fireEvent.click(checkbox(20));
    fireEvent.click(checkbox(20));
    fireEvent.click(screen.getByRole('button', { name: 'Monitor Selected (40)' }));
    await waitFor(() => expect(sent('POST', `${base}/discovery/selections`)).toHaveLength(1));
    const body = JSON.parse(sent('POST', `${base}/discovery/selections`)[0]!.body!) as { pages: string[] };
    expect(body.pages).toHaveLength(40);
    expect(body.pages).not.toContain('https://a.example/p3');
    expect(body.pages.at(-1)).toBe('https://a.example/p20');
    await screen.findByRole('button', { name: 'Monitor Selected (0)' });
    expect(sent('GET', `${base}/discovery`)).toHaveLength(2);
  });

  test('page sizes: 50 shows one page without a pager; the stored size is used', async () => {
    localStorage.setItem(`quorvane.page-size.discovered-pages:${companyId}:${host}`, '50');
    openPanel();
    fireEvent.click(await screen.findByRole('button', { name: 'Add monitored pages' }));
    expect(screen.getAllByRole('checkbox')).toHaveLength(41);
    expect(screen.queryByText(/Page 1 of/)).toBeNull();
    fireEvent.change(screen.getByRole('combobox', { name: 'Items per page' }), { target: { value: '20' } });
    expect(screen.getByText('Page 1 of 3')).toBeInTheDocument();
  });

  test.each([
    [{ queued: 1, skipped: 0 }, 'Check queued.'],
    [{ queued: 0, skipped: 1 }, 'Page skipped: already queued, recently checked, or unavailable.'],
  ])('a check answered %o: its notice, a reload, and the open history loads again', async (answer, notice) => {
    routes[`POST ${base}/checks`] = () => reply(202, answer);
    openPanel();
    await screen.findByText('https://a.example/m1', { selector: '.monitor-url' });
    fireEvent.click(within(row('https://a.example/m1')).getByRole('button', { name: /^M1/ }));
    await screen.findByText('No retained changes yet.');
    expect(screen.getByRole('button', { name: 'Export CSV' })).toBeInTheDocument();
    fireEvent.click(within(row('https://a.example/m1')).getByRole('button', { name: 'Check now' }));
    const status = await screen.findByRole('status');
    expect(status).toHaveTextContent(`${notice} View monitoring progress`);
    expect(within(status).getByRole('link', { name: 'View monitoring progress' })).toHaveAttribute('href', '/pages');
    await waitFor(() => expect(sent('GET', `${base}/changes`)).toHaveLength(2));
    expect(sent('GET', `${base}/discovery`)).toHaveLength(2);
    expect(JSON.parse(sent('POST', `${base}/checks`)[0]!.body!)).toEqual({ page: 'https://a.example/m1' });
  });

  test('the history reload after a check asks anew: it never joins the request sent before the check', async () => {
    let releaseEarlier: () => void = () => undefined;
    const earlier = new Promise<NativeApiResponse>(
      (resolve) => (releaseEarlier = () => resolve(reply(200, { changes: [], limit: 5 }))),
    );
    routes[`GET ${base}/changes`] = () => earlier;
    openPanel();
    await screen.findByText('https://a.example/m1', { selector: '.monitor-url' });
    fireEvent.click(within(row('https://a.example/m1')).getByRole('button', { name: /^M1/ }));
    await waitFor(() => expect(sent('GET', `${base}/changes`)).toHaveLength(1));
    routes[`GET ${base}/changes`] = () => reply(200, { changes: [change(1)], limit: 5 });
    fireEvent.click(within(row('https://a.example/m1')).getByRole('button', { name: 'Check now' }));
    await waitFor(() => expect(sent('GET', `${base}/changes`)).toHaveLength(2));
    expect(await screen.findByRole('button', { name: /^Text changed · / })).toBeInTheDocument();
    await act(async () => releaseEarlier());
    expect(screen.getByRole('button', { name: /^Text changed · / })).toBeInTheDocument();
    expect(screen.queryByText('No retained changes yet.')).toBeNull();
  });

  test('a row action that fails keeps its dialog open with the panel error; success closes it and reloads', async () => {
    routes['POST monitor pause'] = () => reply(500, { error: 'x', message: 'Pausing failed.' });
    openPanel();
    await screen.findByText('https://a.example/m1', { selector: '.monitor-url' });
    fireEvent.click(within(row('https://a.example/m1')).getByRole('button', { name: /^Actions for/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Pause' }));
    fireEvent.click(screen.getByRole('button', { name: 'Pause' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Pausing failed.');
    expect(screen.getByRole('dialog', { name: 'Pause monitoring' })).toBeInTheDocument();
    routes['POST monitor pause'] = () => reply(204);
    fireEvent.click(screen.getByRole('button', { name: 'Pause' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.queryByRole('alert')).toBeNull();
    await waitFor(() => expect(sent('GET', `${base}/discovery`)).toHaveLength(2));
    expect(sent('POST', `/v1/companies/${companyId}/monitors/${uuid(1)}/pause`)).toHaveLength(2);
  });

  test('a paused page has no check button; without a monitor an archived page offers no Restore', async () => {
    pages = [
      monitoredPage(1, { state: 'paused' }),
      monitoredPage(2, { state: 'archived' }),
      monitoredPage(3, { state: 'archived', monitorId: null, url: 'https://a.example/m3' }),
    ];
    openPanel();
    fireEvent.click(await screen.findByRole('button', { name: 'Paused 1' }));
    expect(within(row('https://a.example/m1')).queryByRole('button', { name: /Check now|Retry/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Archived 2' }));
    fireEvent.click(within(row('https://a.example/m2')).getByRole('button', { name: /^Actions for/ }));
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual([
      'Check History',
      'Geographic evidence',
      'Restore',
      'Replace Page',
    ]);
    fireEvent.mouseDown(document.body);
    fireEvent.click(within(row('https://a.example/m3')).getByRole('button', { name: /^Actions for/ }));
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(['Check History']);
  });

  test('an action clears the error line of a failed refresh as it starts; "Try again" clears an action\'s error', async () => {
    // A failed refresh over the cached list stays in the line only until an action starts.
    openPanel();
    await screen.findByText('https://a.example/m1', { selector: '.monitor-url' });
    cleanup();
    routes[`GET ${base}/discovery`] = () => reply(503, { error: 'x', message: 'Resting.' });
    openPanel();
    expect(await screen.findByRole('alert')).toHaveTextContent('Resting.');
    let release: () => void = () => undefined;
    routes[`POST ${base}/discovery`] = () => new Promise((resolve) => (release = () => resolve(discoveryReply())));
    fireEvent.click(screen.getByRole('button', { name: 'Discover Pages' }));
    await screen.findByRole('button', { name: 'Discovering…' });
    expect(screen.queryByRole('alert')).toBeNull();
    await act(async () => release());
    await screen.findByRole('button', { name: 'Discover Pages' });
    expect(screen.queryByRole('alert')).toBeNull();
    cleanup();

    // Without a list: a failed discovery's line goes when "Try again" loads again.
    resetClientState();
    routes[`GET ${base}/discovery`] = () => reply(502, 'gateway');
    routes[`POST ${base}/discovery`] = () => reply(500, { error: 'x', message: 'Discovery is down.' });
    openPanel();
    await screen.findByText('Discovered pages could not be loaded.');
    fireEvent.click(screen.getByRole('button', { name: 'Discover Pages' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Discovery is down.');
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  test('a failed first load offers "Try again"; a failure over a cached list goes to the error line', async () => {
    routes[`GET ${base}/discovery`] = () => reply(502, 'gateway');
    openPanel();
    expect(await screen.findByText('Discovered pages could not be loaded.')).toBeInTheDocument();
    routes[`GET ${base}/discovery`] = discoveryReply;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await screen.findByText('https://a.example/m1', { selector: '.monitor-url' });
    cleanup();
    routes[`GET ${base}/discovery`] = () => reply(503, { error: 'x', message: 'Resting.' });
    openPanel();
    expect(screen.getByText('https://a.example/m1', { selector: '.monitor-url' })).toBeInTheDocument();
    expect(await screen.findByRole('alert')).toHaveTextContent('Resting.');
    await act(async () => undefined);
    expect(screen.getByText('https://a.example/m1', { selector: '.monitor-url' })).toBeInTheDocument();
  });
});
