import { beforeAll, describe, expect, test } from 'vitest';
import { uuid as id } from '../test-support/uuid';
import type { DashboardSnapshot, RecentChange } from './dashboard-records';
import { buildDashboardView, dayLabel } from './dashboard-view';
import { kindColor, kindLabel } from './kinds';

// West of Greenwich, where reading "2026-03-02" as UTC midnight would give the day before.
beforeAll(() => {
  process.env.TZ = 'America/Los_Angeles';
});

const generatedAt = '2026-03-10T12:00:00.000Z';
const minutesBefore = (minutes: number) => new Date(Date.parse(generatedAt) - minutes * 60_000).toISOString();

function change(fields: Partial<RecentChange> = {}): RecentChange {
  return {
    id: id(1),
    createdAt: minutesBefore(5),
    canonicalUrl: 'https://shop.example.com/pricing?plan=team#top',
    companies: [{ id: id(9), name: 'Northwind' }],
    facets: ['text'],
    kind: 'pricing',
    title: 'Team plan price changed',
    beforeText: '$10',
    afterText: '$12',
    beforeCapturedAt: '2026-03-09T08:05:00Z',
    afterCapturedAt: '2026-03-10T09:30:00Z',
    beforeHttpStatus: 200,
    afterHttpStatus: 200,
    beforeFinalUrl: 'https://shop.example.com/pricing',
    afterFinalUrl: 'https://shop.example.com/plans',
    ...fields,
  };
}

function snapshot(fields: Partial<DashboardSnapshot> = {}): DashboardSnapshot {
  return {
    generatedAt,
    windowStart: '2026-03-04T08:00:00Z',
    offsetMinutes: 420,
    companies: { monitored: 1234, addedThisWeek: 2 },
    pages: { monitored: 40 },
    changes: { inWindow: 9, inLast24Hours: 0 },
    intelligence: { inWindow: 3, inLast24Hours: 1 },
    recentChanges: [change()],
    companyActivity: [],
    changeTypes: [],
    days: [],
    ...fields,
  };
}

const card = (fields: Partial<RecentChange>) =>
  buildDashboardView(snapshot({ recentChanges: [change(fields)] })).cards[0];

test('the zone of this file is west of UTC', () => {
  expect(new Date(2026, 2, 2).getTimezoneOffset()).toBeGreaterThan(0);
});

test('metrics: plain numbers, deltas and notes', () => {
  const view = buildDashboardView(snapshot());
  expect(view.metrics.map((m) => [m.label, m.value, m.delta, m.note, m.emphasised])).toEqual([
    ['Companies monitored', '1234', '+2', 'added this week', false],
    ['Pages monitored', '40', '—', 'enabled now', false],
    ['Meaningful changes', '9', '0', 'in the last 24 hours', true],
    ['Intelligence events', '3', '+1', 'in the last 24 hours', false],
  ]);
  expect(view.rangeLabel).toBe('Last 7 days');
  expect(view.contextLine).toBe('What changed across the companies and pages you monitor.');
});

test.each([
  [minutesBefore(1.5), '2m ago'],
  [minutesBefore(0.4), 'just now'],
  [minutesBefore(-30), 'just now'],
  [minutesBefore(59), '59m ago'],
  [minutesBefore(90), '2h ago'],
  [minutesBefore(36 * 60), '2d ago'],
  ['yesterday', 'time unavailable'],
])('an age of %s reads %s, measured from generatedAt', (createdAt, age) => {
  expect(card({ createdAt }).age).toBe(age);
});

test('an unreadable generatedAt gives no age rather than one from the user clock', () => {
  expect(buildDashboardView(snapshot({ generatedAt: 'now' })).cards[0].age).toBe('time unavailable');
});

describe('recent-change cards', () => {
  test.each<[string, Partial<RecentChange>, string, string, string]>([
    [
      'HTTP status wins, title from the facets with the flat statuses',
      { title: null, facets: ['http_status', 'text'], afterHttpStatus: 500 },
      'Text changed, HTTP 200 → 500',
      'HTTP 200',
      'HTTP 500',
    ],
    ['a missing before text', { beforeText: null }, 'Team plan price changed', 'Not present', '$12'],
    [
      'final address when there is no text',
      { title: null, facets: ['final_url'], beforeText: null, afterText: '' },
      'Final URL changed',
      'https://shop.example.com/pricing',
      'https://shop.example.com/plans',
    ],
    ['no facets, no title', { title: null, facets: [], beforeText: null, afterText: null }, 'Page changed', '', ''],
  ])('%s', (_, fields, title, before, after) => {
    const built = card(fields);
    expect(built.title).toBe(title);
    if (before) expect([built.before, built.after]).toEqual([before, after]);
  });

  test('otherwise the capture times, with a fallback for one that does not parse', () => {
    const built = card({ facets: [], beforeText: null, afterText: null, beforeCapturedAt: 'never' });
    expect(built.before).toBe('Observation time unavailable');
    expect(built.after).toBe(
      new Date('2026-03-10T09:30:00Z').toLocaleString(undefined, {
        month: 'short',
        day: 'numeric',
        hour: 'numeric',
        minute: '2-digit',
      }),
    );
    expect(built.after).toMatch(/^Mar 10, 2:30\sAM$/);
  });

  test('companies, path and the activity entry', () => {
    const view = buildDashboardView(
      snapshot({
        recentChanges: [
          change({ companies: [], canonicalUrl: 'not an address', kind: 'pricing' }),
          change({
            id: id(2),
            companies: [
              { id: id(9), name: 'A' },
              { id: id(8), name: 'B' },
            ],
            kind: 'weird',
          }),
        ],
      }),
    );
    expect(view.cards.map((c) => [c.companies, c.path, c.kindLabel])).toEqual([
      ['Monitored page', 'not an address', 'Pricing'],
      ['A, B', '/pricing?plan=team', 'Change'],
    ]);
    expect(view.activity).toEqual([
      { id: id(1), age: '5m ago', kind: 'pricing', text: 'Monitored page: Team plan price changed' },
      { id: id(2), age: '5m ago', kind: 'weird', text: 'A, B: Team plan price changed' },
    ]);
  });
});

test('company rows', () => {
  const view = buildDashboardView(
    snapshot({
      companyActivity: [
        { id: id(3), name: 'Contoso', hosts: [], changes: 0, latestKind: null, trend: [0, 0] },
        {
          id: id(4),
          name: 'Fabrikam',
          hosts: ['a.example', 'b.example'],
          changes: 4,
          latestKind: 'cta',
          trend: [1, 3],
        },
      ],
    }),
  );
  expect(view.companies.map((row) => [row.hosts, row.colorKind])).toEqual([
    ['No website yet', 'none'],
    ['a.example, b.example', 'cta'],
  ]);
});

test.each([
  ['2026-03-02', 'Mon'],
  ['2026-03-08', 'Sun'],
  ['2026-00-08', '2026-00-08'],
  ['0000-03-08', '0000-03-08'],
  ['2026-03', '2026-03'],
  ['today', 'today'],
])('day %s reads %s in the local calendar', (date, label) => {
  expect(dayLabel(date)).toBe(label);
});

test.each([
  ['pricing', 'Pricing', 'clay'],
  ['customer_proof', 'Customer proof', 'mist'],
  ['http_status', 'HTTP status', 'clay'],
  ['final_url', 'Final URL', 'sand'],
  ['content', 'Content', 'content'],
  ['seo', 'SEO', 'mineral'],
  ['none', 'Change', 'mineral'],
  ['constructor', 'Change', 'mineral'],
])('kind %s: label %s, colour %s', (kind, label, color) => {
  expect([kindLabel(kind), kindColor(kind)]).toEqual([label, color]);
});
