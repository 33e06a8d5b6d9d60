import { afterEach, describe, expect, test } from 'vitest';
import { queryReady, reportPath, type ReportQuery } from './report-client';
import { barLabel, dayLabel, localDateDaysAgo, regionName } from './report-format';
import type { ReportSchedule } from './schedule-records';
import {
  digestStatusText,
  frequencyLabel,
  recipientSummary,
  runStatusLabel,
  scheduleCompaniesText,
} from './schedule-text';

const base: ReportQuery = { preset: 7, from: '2026-03-01', to: '2026-03-07', companyId: '' };

describe('reportPath', () => {
  test.each([
    [{}, 300, '/v1/reports?offsetMinutes=300&preset=7'],
    [{ preset: 90, companyId: 'c 1' }, -60, '/v1/reports?offsetMinutes=-60&preset=90&companyId=c+1'],
    [
      { preset: 'custom', companyId: 'c1', format: 'csv' },
      0,
      '/v1/reports?offsetMinutes=0&from=2026-03-01&to=2026-03-07&companyId=c1&format=csv',
    ],
    [{ preset: 30, format: 'csv' }, 330, '/v1/reports?offsetMinutes=330&preset=30&format=csv'],
  ] as [Partial<ReportQuery>, number, string][])('%o at offset %i', (changes, offset, path) => {
    expect(reportPath({ ...base, ...changes }, offset)).toBe(path);
  });

  test.each([
    ['2026-03-01', '2026-03-07', true],
    ['2026-03-07', '2026-03-07', true],
    ['2026-03-08', '2026-03-07', false],
    ['', '2026-03-07', false],
    ['2026-03-01', '', false],
  ])('a custom range from %j to %j is ready: %s', (from, to, ready) => {
    expect(queryReady({ ...base, preset: 'custom', from, to })).toBe(ready);
    expect(queryReady({ ...base, from, to })).toBe(true);
  });
});

describe('dates', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });

  test('local dates are taken west of UTC, where the UTC date is already tomorrow', () => {
    process.env.TZ = 'America/New_York';
    const evening = new Date('2026-03-05T03:00:00Z'); // 22:00 on March 4 in New York
    expect(localDateDaysAgo(0, evening)).toBe('2026-03-04');
    expect(localDateDaysAgo(6, evening)).toBe('2026-02-26');
    expect(localDateDaysAgo(4, evening)).toBe('2026-02-28');
  });

  test.each([
    ['2026-03-05', 'Mar 5, 2026'],
    ['2026-12-31', 'Dec 31, 2026'],
    ['2026-03', '2026-03'],
    ['2026-00-05', '2026-00-05'],
    ['soon', 'soon'],
  ])('dayLabel(%j) is %j', (date, label) => expect(dayLabel(date)).toBe(label));

  test('barLabel labels every day up to 14, then the first, the last and every seventh', () => {
    const labelled = (count: number) =>
      Array.from({ length: count }, (_, i) => barLabel(`2026-03-${String(i + 1).padStart(2, '0')}`, i, count))
        .map((label, i) => (label ? i + 1 : 0))
        .filter(Boolean);
    expect(labelled(14)).toHaveLength(14);
    expect(labelled(31)).toEqual([1, 8, 15, 22, 29, 31]);
    expect(barLabel('2026-03-05', 0, 3)).toBe('Mar 5');
  });

  test.each([
    ['DE', 'Germany'],
    ['JP', 'Japan'],
    ['not a region', 'not a region'],
  ])('regionName(%j) is %j', (code, name) => expect(regionName(code)).toBe(name));
});

describe('schedule texts', () => {
  const digest = (
    counts: Partial<Record<'pending' | 'accepted' | 'confirmed' | 'failed' | 'skipped', number>>,
    quiet = false,
  ) => ({
    digest: { pending: 0, accepted: 0, confirmed: 0, failed: 0, skipped: 0, quiet, ...counts },
  });
  test.each([
    ['no digest', { digest: null }, null],
    ['quiet and only skipped', digest({ skipped: 3 }, true), 'Email not sent — no meaningful changes'],
    ['quiet but one sent', digest({ skipped: 3, confirmed: 1 }, true), 'Email: 1 delivered, 3 skipped'],
    ['skipped without quiet', digest({ skipped: 2 }), 'Email: 2 skipped'],
    ['nothing at all', digest({}), 'Email off for this report'],
    ['quiet and nothing', digest({}, true), 'Email off for this report'],
    ['delivered and failed', digest({ confirmed: 2, failed: 1 }), 'Email: 2 delivered, 1 failed'],
    [
      'every state',
      digest({ pending: 1, accepted: 2, confirmed: 3, failed: 4, skipped: 5 }),
      'Email: 3 delivered, 2 accepted by the provider, 1 queued, 4 failed, 5 skipped',
    ],
  ])('digestStatusText: %s', (_, run, text) => expect(digestStatusText(run)).toBe(text));

  const members = [
    { id: 'm1', email: 'ops@example.com' },
    { id: 'm2', email: 'cfo@example.com' },
  ];
  const schedule = (changes: Partial<ReportSchedule>) =>
    ({
      emailEnabled: true,
      emailMode: 'meaningful',
      emailRecipientIds: null,
      viewerOptedOut: false,
      ...changes,
    }) as ReportSchedule;
  test.each([
    [{ emailEnabled: false, emailRecipientIds: ['m1'] }, 'Email off'],
    [{}, 'Email on · 0 recipients · meaningful changes only'],
    [{ emailRecipientIds: ['gone'] }, 'Email on · 1 recipient · meaningful changes only'],
    [
      { emailRecipientIds: ['m2', 'gone', 'm1'], emailMode: 'always' },
      'Email on · cfo@example.com, ops@example.com · always sends',
    ],
    [
      { emailRecipientIds: ['x', 'y'], viewerOptedOut: true },
      'Email on · 2 recipients · meaningful changes only · you opted out',
    ],
  ] as [Partial<ReportSchedule>, string][])('recipientSummary of %o', (changes, text) => {
    expect(recipientSummary(schedule(changes), members)).toBe(text);
  });

  const companies = [{ id: 'c1', name: 'Northwind' }];
  test.each([
    [null, 'All companies'],
    [[], 'All companies'],
    [['c1'], 'Northwind'],
    [['gone'], '1 company'],
    [['c1', 'gone'], '2 companies'],
  ])('scheduleCompaniesText(%j)', (ids, text) => expect(scheduleCompaniesText(ids, companies)).toBe(text));

  // A service's text that names something every object has is still just an unknown value.
  test.each([
    ['weekly', 'Weekly', 'Pending'],
    ['running', 'running', 'Generating'],
    ['constructor', 'constructor', 'Pending'],
    ['toString', 'toString', 'Pending'],
    ['__proto__', '__proto__', 'Pending'],
    ['hasOwnProperty', 'hasOwnProperty', 'Pending'],
  ])('the value %j reads %j as a frequency and %j as a run status', (value, frequency, status) => {
    expect(frequencyLabel(value)).toBe(frequency);
    expect(runStatusLabel(value)).toBe(status);
  });
});
