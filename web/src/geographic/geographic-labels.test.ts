import { describe, expect, test } from 'vitest';
import { intervalLabel, quotaLineText } from './geographic-labels';
import type { GeographicQuota } from './geographic-records';

describe('intervalLabel', () => {
  test.each([
    [21_600_000, 'Every 6 hours'],
    [43_200_000, 'Every 12 hours'],
    [86_400_000, 'Every 24 hours'],
    [3_600_000, 'Every hour'],
    [7_200_000, 'Every 2 hours'],
    [5_400_000, 'Every 1.5 hours'],
    [0, 'On demand only'],
    [null, 'On demand only'],
  ])('%s ms reads %s', (intervalMs, label) => {
    expect(intervalLabel(intervalMs)).toBe(label);
  });
});

const quota = (overrides: Partial<GeographicQuota>): GeographicQuota => ({
  addonKey: null,
  status: 'active',
  allowance: 0,
  used: 0,
  remaining: 0,
  enabled: false,
  retentionDays: null,
  ...overrides,
});

describe('quota line', () => {
  test.each([
    [
      quota({ addonKey: 'geo_plus', allowance: 500, used: 120, remaining: 380 }),
      'Geo Plus · active · 120 of 500 used · 380 remaining in the current 30-day window',
    ],
    [quota({ addonKey: 'geo_basic', status: 'past_due' }), 'Geo Basic · past_due'],
    [quota({}), 'No Geographic Capture add-on'],
    [
      quota({ addonKey: 'geo_pro', allowance: 12000, used: 1500, remaining: 10500 }),
      'Geo Pro · active · 1,500 of 12,000 used · 10,500 remaining in the current 30-day window',
    ],
  ])('%#', (value, text) => {
    expect(quotaLineText(value)).toBe(text);
  });
});
