import { describe, expect, test } from 'vitest';
import { readBillingStatus, type BillingStatus } from './billing-records';
import {
  addonStatusText,
  billingDate,
  formatPrice,
  intelligenceAllowanceText,
  intelligenceExhausted,
  monitoringFrequencyText,
  subscriptionStatusText,
  usagePlanLine,
} from './billing-text';

const status = (fields: Record<string, unknown>): BillingStatus => readBillingStatus(fields)!;
const subscription = (fields: Record<string, unknown>) => ({
  status: 'active',
  planKey: 'starter',
  trialEndsAt: null,
  currentPeriodEnd: null,
  cancelAtPeriodEnd: false,
  ...fields,
});
const addon = (fields: Record<string, unknown>) => ({
  addonKey: 'geo_plus',
  status: 'active',
  currentPeriodEnd: null,
  cancelAtPeriodEnd: false,
  monthlyCaptureAllowance: 2000,
  ...fields,
});

test.each([
  [4900, '$49'],
  [4950, '$49.50'],
  [5, '$0.05'],
  [100000, '$1000'],
  [0, '$0'],
])('formatPrice(%i) is %s', (cents, text) => {
  expect(formatPrice(cents)).toBe(text);
});

test('billingDate reads the calendar date in UTC and leaves other text alone', () => {
  expect(billingDate('2026-03-01T00:30:00Z')).toBe('Mar 1, 2026');
  expect(billingDate('2026-02-28T23:30:00-05:00')).toBe('Mar 1, 2026');
  expect(billingDate('soon')).toBe('soon');
});

describe('subscriptionStatusText', () => {
  const end = '2026-05-10T12:00:00Z';
  test.each([
    ['enterprise trial, no subscription', { enterprise: { status: 'trialing' } }, 'Enterprise · Trial'],
    [
      'enterprise past due beside a canceled subscription',
      { enterprise: { status: 'past_due' }, subscription: subscription({ status: 'canceled' }) },
      'Enterprise · Payment past due',
    ],
    ['enterprise of another status', { enterprise: { status: 'whatever' } }, 'Enterprise · Active'],
    [
      'no subscription',
      {},
      'This workspace has no subscription. A 14-day trial does not require a credit card. It does not become a free plan.',
    ],
    [
      'cancel at period end wins over the status',
      { subscription: subscription({ status: 'past_due', cancelAtPeriodEnd: true, currentPeriodEnd: end }) },
      'Starter is set to cancel at the end of the period. Current period ends May 10, 2026. Evidence stays.',
    ],
    [
      'unpaid',
      { subscription: subscription({ status: 'unpaid', planKey: 'professional', currentPeriodEnd: end }) },
      'Professional payment failed. Access continues while Stripe retries. Current period ends May 10, 2026.',
    ],
    [
      'canceled',
      { subscription: subscription({ status: 'canceled', planKey: 'other', currentPeriodEnd: end }) },
      'Business is canceled. New monitoring has stopped. Evidence stays.',
    ],
    [
      'trialing',
      {
        subscription: subscription({ status: 'trialing', trialEndsAt: '2026-04-02T00:00:00Z', currentPeriodEnd: end }),
      },
      'Starter is in its trial. Trial ends Apr 2, 2026. Without a payment method, the trial ends and does not become a free plan.',
    ],
    [
      'trialing without an end',
      { subscription: subscription({ status: 'trialing' }) },
      'Starter is in its trial. Without a payment method, the trial ends and does not become a free plan.',
    ],
    ['an unknown status', { subscription: subscription({ status: 'incomplete' }) }, 'Starter is incomplete.'],
    [
      'active with a period end',
      { subscription: subscription({ currentPeriodEnd: end }) },
      'Starter is active. Current period ends May 10, 2026.',
    ],
  ])('%s', (_, fields, text) => {
    expect(subscriptionStatusText(status(fields))).toBe(text);
  });
});

describe('addonStatusText', () => {
  const none =
    'Geographic Capture is optional. It requires an eligible subscription and can be canceled without ending that plan.';
  test.each([
    ['no add-on', {}, none],
    ['a canceled add-on', { addon: addon({ status: 'canceled' }) }, none],
    ['an expired add-on', { addon: addon({ status: 'incomplete_expired' }) }, none],
    ['active', { addon: addon({}) }, 'Geo Plus is active with 2,000 captures per month.'],
    [
      'set to cancel',
      { addon: addon({ addonKey: 'geo_basic', cancelAtPeriodEnd: true, currentPeriodEnd: '2026-07-04T00:00:00Z' }) },
      'Geo Basic is set to cancel at the end of the period. Current period ends Jul 4, 2026.',
    ],
    [
      'past due',
      { addon: addon({ addonKey: 'x', status: 'past_due' }) },
      'Geo Pro payment failed. Access continues while Stripe retries.',
    ],
  ])('%s', (_, fields, text) => {
    expect(addonStatusText(status(fields))).toBe(text);
  });
});

test('intelligence allowance sentence and the exhausted rule', () => {
  const allowance = { used: 50, allowance: 50, remaining: 0, resetsAt: '2026-06-01T00:00:00Z' };
  expect(intelligenceAllowanceText(allowance)).toBe(
    '50 of 50 Intelligence analyses used, 0 remaining, resets 2026-06-01. Unused analyses do not roll over.',
  );
  expect(intelligenceAllowanceText({ ...allowance, resetsAt: null })).toContain('resets the next period.');
  expect(intelligenceExhausted(allowance)).toBe(true);
  expect(intelligenceExhausted({ ...allowance, remaining: -2 })).toBe(true);
  expect(intelligenceExhausted({ ...allowance, remaining: 1 })).toBe(false);
  expect(intelligenceExhausted({ ...allowance, allowance: 0 })).toBe(false);
});

test.each([
  [null, 'Monitoring unavailable'],
  [0, 'Monitoring unavailable'],
  [3_600_000, 'Every hour'],
  [1_800_000, 'Every 0.5 hours'],
  [21_600_000, 'Every 6 hours'],
])('monitoringFrequencyText(%s) is %s', (interval, text) => {
  expect(monitoringFrequencyText(interval)).toBe(text);
});

test.each([
  [{ key: 'professional', status: 'active', trialEndsAt: null }, 'Professional · Active'],
  [{ key: null, status: 'inactive', trialEndsAt: null }, 'No plan · Inactive'],
  [{ key: 'starter', status: 'expired', trialEndsAt: '2026-01-01T00:00:00Z' }, 'Starter · Trial expired'],
  [{ key: 'business', status: 'toString', trialEndsAt: null }, 'Business · Unavailable'],
  [
    { key: 'starter', status: 'trialing', trialEndsAt: '2026-03-15T12:00:00Z' },
    'Starter · Trial · Trial ends Mar 15, 2026',
  ],
] as const)('usage plan line %#', (plan, text) => {
  expect(usagePlanLine(plan)).toBe(text);
});

describe('readBillingStatus', () => {
  test('anything but an object is unavailable', () => {
    for (const body of [null, [], 'text', 3]) expect(readBillingStatus(body)).toBeNull();
  });

  test('absent or mistyped fields read as absent', () => {
    const read = readBillingStatus({
      canManage: 'true',
      checkoutAvailable: 1,
      portalAvailable: true,
      subscription: 'trialing',
      enterprise: [],
      plans: [null, { planKey: 'starter', amountCents: '49', intelligenceAllowance: 'many' }],
      addons: { addonKey: 'geo_basic' },
      intelligence: { used: 3 },
    });
    expect(read).toEqual({
      canManage: false,
      checkoutAvailable: false,
      addonCheckoutAvailable: false,
      portalAvailable: true,
      subscription: null,
      enterprise: null,
      addon: null,
      plans: [
        {
          planKey: 'starter',
          name: '',
          amountCents: 0,
          pageLimit: 0,
          intervalLabel: '',
          retentionDays: 0,
          intelligenceAllowance: null,
        },
      ],
      addons: [],
      intelligence: { used: 3, allowance: 0, remaining: 0, resetsAt: null },
    });
  });
});
