import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { resetClientState } from '../api/client';
import { OrganizationKeyContext } from '../loading/organization-key';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { uuid as id } from '../test-support/uuid';
import { DashboardScreen } from './DashboardScreen';
import type { ApiRequest, NativeApiResponse } from '../api/host';
import { changeHost } from '../test-support/test-host';

function snapshot(name = 'Northwind', fields: Record<string, unknown> = {}) {
  const generatedAt = new Date().toISOString();
  return {
    generatedAt,
    windowStart: generatedAt,
    offsetMinutes: 0,
    companies: { monitored: 2, addedThisWeek: 1 },
    pages: { monitored: 12 },
    changes: { inWindow: 4, inLast24Hours: 1 },
    intelligence: { inWindow: 0, inLast24Hours: 0 },
    recentChanges: [
      {
        id: id(1),
        createdAt: generatedAt,
        canonicalUrl: 'https://northwind.example/pricing',
        companies: [{ id: id(7), name }],
        facets: ['text'],
        kind: 'pricing',
        title: 'Team plan price changed',
        beforeText: '$10',
        afterText: '$12',
        beforeCapturedAt: generatedAt,
        afterCapturedAt: generatedAt,
        beforeHttpStatus: 200,
        afterHttpStatus: 200,
        beforeFinalUrl: 'https://northwind.example/pricing',
        afterFinalUrl: 'https://northwind.example/pricing',
      },
    ],
    companyActivity: [
      { id: id(7), name, hosts: ['northwind.example'], changes: 4, latestKind: 'pricing', trend: [0, 1, 3] },
      { id: id(8), name: 'Contoso', hosts: [], changes: 0, latestKind: null, trend: [0] },
    ],
    changeTypes: [
      { kind: 'pricing', count: 2 },
      { kind: 'cta', count: 1 },
    ],
    days: [
      { date: '2026-03-01', count: 0 },
      { date: '2026-03-02', count: 4 },
    ],
    ...fields,
  };
}

let dashboardAnswers: (() => NativeApiResponse | Promise<NativeApiResponse>)[];
let dashboardRequests: ApiRequest[];
beforeEach(() => {
  installService([
    async (request) => {
      if (!request.url.includes('/v1/dashboard')) return reply(503, {});
      dashboardRequests.push(request);
      return (dashboardAnswers.shift() ?? (() => reply(200, snapshot())))();
    },
  ]);
  dashboardRequests = [];
  dashboardAnswers = [];
});
afterEach(cleanup);

const props = { onOpenChange: vi.fn(), onChoosePlan: vi.fn(), onUsage: vi.fn() };
const dashboard = (key = 'signed-in') => (
  <OrganizationKeyContext.Provider value={key}>
    <DashboardScreen {...props} />
  </OrganizationKeyContext.Provider>
);
const precedes = (first: Element, second: Element) =>
  Boolean(first.compareDocumentPosition(second) & Node.DOCUMENT_POSITION_FOLLOWING);

function held(answer: NativeApiResponse) {
  let release!: () => void;
  dashboardAnswers.push(() => new Promise((resolve) => (release = () => resolve(answer))));
  return () => release();
}

test('loads with the local offset and draws the dashboard', async () => {
  const release = held(reply(200, snapshot()));
  render(dashboard());
  expect(screen.getByRole('status')).toHaveTextContent('Loading dashboard…');
  await waitFor(() => expect(dashboardRequests).toHaveLength(1));
  expect(new URL(dashboardRequests[0].url).search).toBe(`?offsetMinutes=${new Date().getTimezoneOffset()}`);
  await act(async () => release());

  await screen.findByRole('heading', { name: 'Recent Meaningful Changes' });
  expect(screen.getByText('1 with changes of 2 monitored')).toBeInTheDocument();
  expect(screen.getByText('PRICING')).toBeInTheDocument();
  expect(screen.getByRole('group', { name: '$10 to $12' })).toBeInTheDocument();
  expect(screen.getByRole('img', { name: '3 meaningful changes by type' })).toBeInTheDocument();
  expect([...document.querySelectorAll('.legend li')].map((li) => li.textContent)).toEqual(['Pricing267%', 'CTA133%']);
  expect(document.querySelectorAll('.sparkline')).toHaveLength(1);
  const bars = within(screen.getByRole('group', { name: 'Meaningful changes across the last 7 days' }));
  expect(bars.getByText('Mon')).toBeInTheDocument();
  expect(
    [...document.querySelectorAll<HTMLElement>('.day-bar')].map((bar) => [bar.style.height, bar.className]),
  ).toEqual([
    ['0%', 'day-bar'],
    ['100%', 'day-bar latest'],
  ]);
  expect(screen.getByText('Northwind: Team plan price changed')).toBeInTheDocument();

  fireEvent.click(screen.getByRole('button', { name: 'Team plan price changed' }));
  expect(props.onOpenChange).toHaveBeenCalledWith(id(1));
  fireEvent.click(screen.getByRole('button', { name: 'Usage & Limits' }));
  expect(props.onUsage).toHaveBeenCalled();
});

test('empty panels', async () => {
  dashboardAnswers.push(() =>
    reply(
      200,
      snapshot('Northwind', { recentChanges: [], companyActivity: [], changeTypes: [{ kind: 'cta', count: 0 }] }),
    ),
  );
  render(dashboard());
  await screen.findByText('No meaningful changes in the last 7 days.');
  expect(screen.getByText('None monitored')).toBeInTheDocument();
  expect(screen.getByText('No companies are monitored yet.')).toBeInTheDocument();
  expect(screen.getAllByText('No changes in the last 7 days.')).toHaveLength(2);
  expect(screen.queryByRole('img', { name: /meaningful changes by type/ })).toBeNull();
});

test.each([
  ['a refusal with a message', reply(500, { error: 'down', message: 'Service is resting.' }), 'Service is resting.'],
  ['a refusal without one', reply(502, 'Bad gateway'), 'The dashboard could not be loaded.'],
  ['an unreadable reply', reply(200, '<html>'), 'The dashboard could not be loaded.'],
  ['an invalid reply', reply(200, snapshot('N', { pages: {} })), /^Invalid key/],
])('a first load failing with %s shows the error and "Try again"', async (_, answer, message) => {
  dashboardAnswers.push(() => answer);
  render(dashboard());
  await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent(message));
  expect(screen.getByRole('heading', { name: 'Dashboard' })).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
  await screen.findByRole('heading', { name: 'Recent Meaningful Changes' });
  expect(dashboardRequests).toHaveLength(2);
});

test('re-entry shows the remembered dashboard at once; a failed refresh keeps it with the error line', async () => {
  render(dashboard());
  await screen.findByText('Northwind: Team plan price changed');
  cleanup();

  const release = held(reply(200, snapshot('Northwind Traders')));
  render(dashboard());
  expect(screen.getByText('Northwind: Team plan price changed')).toBeInTheDocument();
  expect(screen.queryByText('Loading dashboard…')).toBeNull();
  await waitFor(() => expect(dashboardRequests).toHaveLength(2));
  await act(async () => release());
  await screen.findByText('Northwind Traders: Team plan price changed');
  cleanup();

  dashboardAnswers.push(() => reply(503, { error: 'busy', message: 'Try later.' }));
  render(dashboard());
  expect(screen.getByText('Northwind Traders: Team plan price changed')).toBeInTheDocument();
  await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Try later.'));
  expect(screen.getByText('Northwind Traders: Team plan price changed')).toBeInTheDocument();
  expect(precedes(screen.getByRole('alert'), screen.getByRole('heading', { name: 'Dashboard', level: 1 }))).toBe(true);
  // "Try again" over the remembered dashboard keeps the line until the new reply: a failure
  // keeps it, a success clears it.
  const requestsSoFar = dashboardRequests.length;
  dashboardAnswers.push(() => reply(503, { error: 'busy', message: 'Still busy.' }));
  fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
  await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Still busy.'));
  const retried = held(reply(200, snapshot('Northwind Traders')));
  fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
  await waitFor(() => expect(dashboardRequests).toHaveLength(requestsSoFar + 2));
  expect(screen.getByRole('alert')).toHaveTextContent('Still busy.');
  await act(async () => retried());
  await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
});

test('a switch of organization starts over and drops the late reply of the earlier one', async () => {
  render(dashboard('organization-1'));
  await screen.findByText('Northwind: Team plan price changed');
  cleanup();
  const late = held(reply(200, snapshot('Old')));
  const view = render(dashboard('organization-1'));
  await waitFor(() => expect(dashboardRequests).toHaveLength(2));
  const fresh = held(reply(200, snapshot('Wingtip')));
  resetClientState();
  view.rerender(
    <OrganizationKeyContext.Provider value="organization-2">
      <DashboardScreen {...props} />
    </OrganizationKeyContext.Provider>,
  );
  await waitFor(() => expect(dashboardRequests).toHaveLength(3));
  expect(screen.queryByText(/Northwind/)).toBeNull();
  expect(screen.getByRole('status')).toHaveTextContent('Loading dashboard…');
  await act(async () => late());
  expect(screen.queryByText(/Old/)).toBeNull();
  await act(async () => fresh());
  await screen.findByText('Wingtip: Team plan price changed');
});

test('a workspace without a plan is welcomed above the page header', async () => {
  changeHost({
    send: async (request) => {
      if (request.url.includes('/v1/billing'))
        return reply(200, { canManage: true, checkoutAvailable: true, subscription: null, enterprise: null });
      return request.url.includes('/v1/dashboard') ? reply(200, snapshot()) : reply(503, {});
    },
  });
  render(dashboard());
  const welcome = await screen.findByRole('heading', { name: 'Welcome to Quorvane.' });
  expect(precedes(welcome, screen.getByRole('heading', { name: 'Dashboard', level: 1 }))).toBe(true);
});

test('the welcome and the add-on card ask the service with the dashboard, not after its answer', async () => {
  const asked: string[] = [];
  let answerDashboard = () => {};
  const dashboardAnswered = new Promise<void>((resolve) => (answerDashboard = resolve));
  changeHost({
    send: async (request) => {
      asked.push(new URL(request.url).pathname);
      if (request.url.includes('/v1/billing'))
        return reply(200, { canManage: true, checkoutAvailable: true, subscription: null, enterprise: null });
      if (request.url.includes('/v1/geographic-captures/status')) return reply(503, {});
      await dashboardAnswered;
      return reply(200, snapshot());
    },
  });
  render(dashboard());
  await waitFor(() => expect(asked).toHaveLength(3));
  expect(asked).toEqual(['/v1/dashboard', '/v1/billing', '/v1/geographic-captures/status']);
  answerDashboard();
  // The welcome is already known when the figures arrive: both come in together.
  await screen.findByRole('heading', { name: 'Welcome to Quorvane.' });
  expect(screen.getByText('Geographic Capture status is unavailable.')).toBeInTheDocument();
  expect(asked).toHaveLength(3);
});
