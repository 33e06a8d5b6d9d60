import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { resetClientState } from '../api/client';
import { OrganizationKeyContext } from '../loading/organization-key';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { UsagePanel } from './UsagePanel';
import type { ApiRequest, NativeApiResponse } from '../api/host';

function usage(fields: Record<string, unknown> = {}) {
  return {
    generatedAt: '2026-03-01T00:00:00Z',
    plan: { key: 'professional', status: 'active', trialEndsAt: null },
    pages: { used: 12, allowance: 10, remaining: 0 },
    monitoring: { intervalMs: 7_200_000, retentionDays: 365 },
    captures: {
      used: 1200,
      allowance: 5000,
      remaining: 3800,
      periodStartedAt: null,
      periodEndsAt: '2026-03-20T12:00:00Z',
    },
    ...fields,
  };
}

let usageAnswers: (() => NativeApiResponse | Promise<NativeApiResponse>)[];
let usageRequests: ApiRequest[];
beforeEach(() => {
  installService([
    async (request) => {
      if (!request.url.endsWith('/v1/usage')) return reply(503, {});
      usageRequests.push(request);
      return (usageAnswers.shift() ?? (() => reply(200, usage())))();
    },
  ]);
  usageRequests = [];
  usageAnswers = [];
});
afterEach(cleanup);

const panel = (key = 'signed-in') => (
  <OrganizationKeyContext.Provider value={key}>
    <UsagePanel />
  </OrganizationKeyContext.Provider>
);

function held(answer: NativeApiResponse) {
  let release!: () => void;
  usageAnswers.push(() => new Promise((resolve) => (release = () => resolve(answer))));
  return () => release();
}

test('the figures in order, with the over-limit sentence and the window end', async () => {
  render(panel());
  await screen.findByText('Professional · Active');
  const tiles = [...document.querySelectorAll('.usage-tile')].map((tile) => tile.textContent);
  expect(tiles).toEqual([
    'Monitored pages12 of 100 remaining · enabled pages only' +
      'This workspace is monitoring 12 pages. The plan allows 10 pages. Pause or archive 2 pages before adding or resuming pages. History stays available.',
    'Plan monitoring frequencyEvery 2 hoursIndividual pages may use a slower interval.',
    'Plan evidence retention365 daysYour plan’s evidence retention allowance.',
    'Monitoring captures1,200 of 5,0003,800 remaining in this 30-day usage window.Window ends Mar 20, 2026.',
  ]);
  expect(screen.getByText(/^This workspace is monitoring/)).toHaveClass('company-error');
  expect(screen.getByRole('link', { name: 'About allowances' })).toHaveAttribute(
    'href',
    '/help/monitoring-and-capture-allowances',
  );
  expect(screen.getByRole('heading', { name: 'Geographic Capture' })).toBeInTheDocument();
});

test.each([
  [{ periodEndsAt: null, allowance: 5000 }, 'The next window starts with the next capture.'],
  [{ periodEndsAt: null, allowance: 0, used: 0, remaining: 0 }, null],
])('capture window line %#', async (captures, line) => {
  usageAnswers.push(() => reply(200, usage({ captures: { ...usage().captures, ...captures } })));
  render(panel());
  await screen.findByText(/remaining in this 30-day usage window\.$/);
  const tile = [...document.querySelectorAll('.usage-tile')][3];
  expect(tile.querySelectorAll('p')[2]?.textContent ?? null).toBe(line);
});

test('no plan, no interval, no retention, and no over-limit line inside the allowance', async () => {
  usageAnswers.push(() =>
    reply(
      200,
      usage({
        plan: { key: null, status: 'inactive', trialEndsAt: null },
        pages: { used: 0, allowance: 0, remaining: 0 },
        monitoring: { intervalMs: null, retentionDays: null },
      }),
    ),
  );
  render(panel());
  await screen.findByText('No plan · Inactive');
  expect(screen.getByText('Monitoring unavailable')).toBeInTheDocument();
  expect(screen.getByText('Unavailable')).toBeInTheDocument();
  expect(screen.queryByText(/^This workspace is monitoring/)).toBeNull();
});

test('"Refresh" hides the tiles until the new figures arrive, and is disabled meanwhile', async () => {
  render(panel());
  await screen.findByText('Professional · Active');
  const release = held(reply(200, usage({ plan: { key: 'business', status: 'past_due', trialEndsAt: null } })));
  fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
  await waitFor(() => expect(usageRequests).toHaveLength(2));
  expect(screen.queryByText('Professional · Active')).toBeNull();
  expect(document.querySelector('.usage-tile')).toBeNull();
  expect(screen.getByRole('status')).toHaveTextContent('Loading usage…');
  expect(screen.getByRole('button', { name: 'Refresh' })).toBeDisabled();
  await act(async () => release());
  await screen.findByText('Business · Payment past due');
});

test.each([
  ['a refusal', reply(403, { error: 'forbidden', message: 'No access.' })],
  ['an unreadable body', reply(200, 'oops')],
  ['a reply that is not a usage record', reply(200, usage({ pages: { used: -1, allowance: 10, remaining: 0 } }))],
  ['an unknown plan key', reply(200, usage({ plan: { key: 'gold', status: 'active', trialEndsAt: null } }))],
])('one sentence for %s', async (_, answer) => {
  usageAnswers.push(() => answer);
  render(panel());
  expect(await screen.findByRole('alert')).toHaveTextContent('Usage could not be loaded. Try again.');
  expect(document.querySelector('.usage-tile')).toBeNull();
  expect(screen.getByRole('button', { name: 'Refresh' })).toBeEnabled();
});

test('a switch of organization never shows the figures of the earlier one, and its late reply is dropped', async () => {
  const first = held(reply(200, usage({ plan: { key: 'starter', status: 'active', trialEndsAt: null } })));
  const view = render(panel('organization-1'));
  await waitFor(() => expect(usageRequests).toHaveLength(1));
  const second = held(reply(200, usage({ plan: { key: 'business', status: 'active', trialEndsAt: null } })));
  // A switch resets the client state (in-flight reads included) and hands out a new key.
  resetClientState();
  view.rerender(panel('organization-2'));
  await waitFor(() => expect(usageRequests).toHaveLength(2));
  await act(async () => first());
  expect(screen.queryByText('Starter · Active')).toBeNull();
  await act(async () => second());
  await screen.findByText('Business · Active');
});
