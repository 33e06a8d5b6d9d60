import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { BillingSettings } from './BillingSettings';
import { SubscriptionOnboarding } from './SubscriptionOnboarding';
import { useBillingStatus } from './use-billing-status';
import type { ApiRequest, NativeApiResponse } from '../api/host';
import { noHost } from '../api/host';
import { changeHost } from '../test-support/test-host';

const plans = [
  {
    planKey: 'starter',
    name: 'Starter',
    amountCents: 4900,
    pageLimit: 20,
    intervalLabel: 'Every 6 hours',
    retentionDays: 90,
    intelligenceAllowance: 50,
  },
  {
    planKey: 'professional',
    name: 'Professional',
    amountCents: 14950,
    pageLimit: 100,
    intervalLabel: 'Every hour',
    retentionDays: 365,
    intelligenceAllowance: null,
  },
];
const addons = [{ addonKey: 'geo_plus', name: 'Geo Plus', amountCents: 7900, monthlyCaptureAllowance: 12000 }];

function billing(fields: Record<string, unknown> = {}) {
  return {
    canManage: true,
    checkoutAvailable: true,
    addonCheckoutAvailable: true,
    portalAvailable: true,
    subscription: null,
    enterprise: null,
    addon: null,
    plans,
    addons,
    intelligence: null,
    ...fields,
  };
}
const trial = {
  status: 'trialing',
  planKey: 'starter',
  trialEndsAt: '2026-04-02T00:00:00Z',
  currentPeriodEnd: null,
  cancelAtPeriodEnd: false,
};

let requests: ApiRequest[];
let answer: (request: ApiRequest) => NativeApiResponse | Promise<NativeApiResponse>;
let hostedReply: NativeApiResponse;
let opened: string[];
let tracked: [string, Record<string, unknown>][];

beforeEach(() => {
  requests = installService([(request) => answer(request)]).requests;
  opened = [];
  tracked = [];
  window.tallykit = { track: (type, record) => tracked.push([type, record as never]) };
  hostedReply = reply(200, { url: 'https://pay.example.test/session/1' });
  answer = (request) => (request.method === 'GET' ? reply(200, billing()) : hostedReply);
  changeHost({ openExternal: async (url) => void opened.push(url), saveDownload: async () => undefined });
});
afterEach(() => {
  cleanup();
  changeHost({ openExternal: noHost.openExternal, saveDownload: noHost.saveDownload });
});

const button = (name: string) => screen.getByRole('button', { name });
const posts = () => requests.filter((r) => r.method === 'POST');

describe('BillingSettings', () => {
  test('loading, then unavailable for a failed, unreadable or non-object reply', async () => {
    for (const failed of [reply(500, { error: 'x', message: 'Down.' }), reply(200, 'not json'), reply(200, [1])]) {
      let release!: () => void;
      answer = () => new Promise((resolve) => (release = () => resolve(failed)));
      render(<BillingSettings />);
      expect(screen.getByText('Loading billing status.')).toBeInTheDocument();
      await waitFor(() => expect(release).toBeDefined());
      await act(async () => release());
      await screen.findByText('Purchasing is not available.');
      cleanup();
    }
  });

  test('a workspace without a subscription is offered the plans; a trial opens the https checkout', async () => {
    render(<BillingSettings />);
    await screen.findByText('Choose a plan');
    expect(screen.getByText(/^This workspace has no subscription\./)).toBeInTheDocument();
    expect(
      screen.getByText('14-day free trial. No credit card required to start. The trial does not become a free plan.'),
    ).toBeInTheDocument();
    const cards = [...document.querySelectorAll('.billing-card')].map((card) => card.textContent);
    expect(cards[0]).toBe(
      'Starter$49 / month20 pagesEvery 6 hours90 days of evidence50 Intelligence analyses / month14-day trialStart free trial',
    );
    expect(cards[1]).toContain('$149.50 / month');
    expect(cards[1]).toContain('0 Intelligence analyses / month');
    expect(document.querySelector('.billing-card.featured h3')?.textContent).toBe('Professional');
    // The add-on needs an eligible subscription only on the service's side: it is offered here.
    expect(cards[2]).toBe('Geo Plus$79 / month12,000 captures / monthAdd Geographic Capture');

    fireEvent.click(screen.getAllByRole('button', { name: 'Start free trial' })[1]);
    await waitFor(() => expect(opened).toEqual(['https://pay.example.test/session/1']));
    const [checkout] = posts();
    expect(new URL(checkout.url).pathname).toBe('/v1/billing/checkout');
    expect(JSON.parse(checkout.body!)).toEqual({ planKey: 'professional' });
    expect(checkout.headers).toContainEqual(['content-type', 'application/json']);
    expect(checkout.headers.find(([name]) => name === 'accept')).toBeUndefined();
    expect(tracked).toEqual([
      [
        'checkout_started',
        expect.objectContaining({
          event_id: 'checkout_started:professional',
          action: 'checkout',
          outcome: 'started',
          plan: 'professional',
        }),
      ],
    ]);
  });

  test.each([
    ['an http address', reply(200, { url: 'http://pay.example.test/session/1' }), 'Checkout could not be started.'],
    [
      'an http address with a message',
      reply(200, { url: 'http://pay.example.test/', message: 'Use the website.' }),
      'Use the website.',
    ],
    ['no url', reply(200, {}), 'Checkout could not be started.'],
    ['a refusal with a message', reply(409, { message: 'Already subscribed.' }), 'Already subscribed.'],
    ['a refusal with a url', reply(500, { url: 'https://pay.example.test/' }), 'Checkout could not be started.'],
    ['an unreadable reply', reply(200, '<html>'), 'Checkout could not be started.'],
  ])('checkout refused for %s: nothing opens, no event', async (_, hosted, message) => {
    hostedReply = hosted;
    render(<BillingSettings />);
    fireEvent.click((await screen.findAllByRole('button', { name: 'Start free trial' }))[0]);
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent(message));
    expect(opened).toEqual([]);
    expect(tracked).toEqual([]);
  });

  test('a refused opening and a failed request give the action text', async () => {
    changeHost({ openExternal: async () => Promise.reject('Link not opened'), saveDownload: async () => undefined });
    render(<BillingSettings />);
    fireEvent.click(await screen.findByRole('button', { name: 'Add Geographic Capture' }));
    await waitFor(() =>
      expect(screen.getByRole('alert')).toHaveTextContent('Geographic Capture could not be started.'),
    );
    expect(JSON.parse(posts()[0].body!)).toEqual({ addonKey: 'geo_plus' });

    answer = (request) => (request.method === 'GET' ? reply(200, billing()) : Promise.reject(new Error('offline')));
    fireEvent.click(button('Manage billing'));
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Billing could not be opened.'));
    const portal = posts()[1];
    expect(new URL(portal.url).pathname).toBe('/v1/billing/portal');
    expect(portal.body).toBeUndefined();
  });

  test('one action at a time: the buttons are disabled and the last message cleared while it runs', async () => {
    hostedReply = reply(400, { message: 'No.' });
    render(<BillingSettings />);
    fireEvent.click((await screen.findAllByRole('button', { name: 'Start free trial' }))[0]);
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('No.'));
    let release!: () => void;
    answer = (request) =>
      request.method === 'GET'
        ? reply(200, billing())
        : new Promise((resolve) => (release = () => resolve(hostedReply)));
    fireEvent.click(button('Manage billing'));
    await waitFor(() => expect(release).toBeDefined());
    expect(screen.getByRole('alert')).toBeEmptyDOMElement();
    for (const name of ['Manage billing', 'Start free trial', 'Add Geographic Capture'])
      for (const each of screen.getAllByRole('button', { name })) expect(each).toBeDisabled();
    await act(async () => release());
    await waitFor(() => expect(button('Manage billing')).toBeEnabled());
  });

  test('a current subscription shows its allowances and offers no plans', async () => {
    answer = () =>
      reply(
        200,
        billing({
          subscription: trial,
          intelligence: { used: 50, allowance: 50, remaining: 0, resetsAt: '2026-05-01T00:00:00Z' },
          addon: {
            addonKey: 'geo_plus',
            status: 'active',
            currentPeriodEnd: null,
            cancelAtPeriodEnd: false,
            monthlyCaptureAllowance: 2000,
          },
        }),
      );
    render(<BillingSettings />);
    await screen.findByText(/^Starter is in its trial\. Trial ends Apr 2, 2026\./);
    expect(screen.getByText('20 pages · Every 6 hours · 90 days of evidence')).toBeInTheDocument();
    expect(screen.getByText(/^50 of 50 Intelligence analyses used/)).toBeInTheDocument();
    expect(
      screen.getByText('Monthly Intelligence allowance is used. Upgrade for a higher allowance.'),
    ).toBeInTheDocument();
    expect(screen.getByText('Geo Plus is active with 2,000 captures per month.')).toBeInTheDocument();
    expect(screen.queryByText('Choose a plan')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Add Geographic Capture' })).toBeNull();
  });

  test('enterprise past due: no plan cards, no add-on cards', async () => {
    answer = () => reply(200, billing({ enterprise: { status: 'past_due' } }));
    render(<BillingSettings />);
    await screen.findByText('Enterprise · Payment past due');
    expect(screen.queryByText('Choose a plan')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Add Geographic Capture' })).toBeNull();
  });

  test('a viewer who cannot manage is told who can and offered nothing', async () => {
    answer = () => reply(200, billing({ canManage: false }));
    render(<BillingSettings />);
    await screen.findByText('An administrator manages billing for this workspace.');
    expect(screen.queryAllByRole('button')).toEqual([]);
  });

  test('without checkout the add-on panel says purchasing is unavailable', async () => {
    answer = () => reply(200, billing({ checkoutAvailable: false, addonCheckoutAvailable: false }));
    render(<BillingSettings />);
    await screen.findByText('Purchasing is not available.');
    expect(screen.getByText('Purchasing is not available.').closest('section')).toHaveTextContent('Geographic Capture');
    expect(screen.queryByText('Choose a plan')).toBeNull();
  });
});

describe('SubscriptionOnboarding', () => {
  // As the dashboard shows it: with the billing status it loads.
  function Onboarding({ onChoosePlan }: { onChoosePlan: () => void }) {
    return <SubscriptionOnboarding billing={useBillingStatus()} onChoosePlan={onChoosePlan} />;
  }

  test.each([
    ['no subscription, can manage', billing(), 'Choose your plan', 'No credit card required to start.'],
    [
      'no subscription, cannot manage',
      billing({ canManage: false }),
      null,
      'An administrator can start a trial for this organization.',
    ],
    ['a canceled subscription', billing({ subscription: { ...trial, status: 'canceled' } }), 'Choose your plan', null],
  ])('shown for %s', async (_, status, buttonName, note) => {
    answer = () => reply(200, status);
    const onChoosePlan = vi.fn();
    render(<Onboarding onChoosePlan={onChoosePlan} />);
    await screen.findByText('Welcome to Quorvane.');
    if (note) expect(screen.getByText(note)).toBeInTheDocument();
    if (buttonName) {
      fireEvent.click(button(buttonName));
      expect(onChoosePlan).toHaveBeenCalledTimes(1);
    } else expect(screen.queryByRole('button')).toBeNull();
  });

  test.each([
    ['a current subscription', reply(200, billing({ subscription: trial }))],
    ['an enterprise account', reply(200, billing({ enterprise: { status: 'active' } }))],
    ['checkout unavailable', reply(200, billing({ checkoutAvailable: false }))],
    ['an unavailable status', reply(503, { message: 'Down.' })],
  ])('hidden for %s', async (_, status) => {
    answer = () => status;
    const { container } = render(<Onboarding onChoosePlan={() => undefined} />);
    await waitFor(() => expect(requests).toHaveLength(1));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 30)));
    expect(container).toBeEmptyDOMElement();
  });
});
