import { describe, expect, test } from 'vitest';
import { keepEqualRows } from './keep-equal-rows';
import { menuPlacement } from './menu-placement';
import {
  checkButtonLabel,
  countByState,
  matchesSearch,
  monitorBadge,
  monitorMenuItems,
  pageState,
  pageTitle,
  slotOverLimitText,
  stateCountsText,
  timeCell,
  websitePageBadge,
  type MenuInput,
} from './monitor-rules';

describe('page title', () => {
  test.each([
    ['https://a.example/blog/new_release--notes/', undefined, 'New release notes'],
    ['https://a.example', null, 'Homepage'],
    ['https://a.example///', null, 'Homepage'],
    ['https://a.example/pricing', 'pricing', 'Pricing'],
    ['https://a.example/x', 'case_study', 'Case Study'],
    ['https://a.example/terms-of-use', 'other', 'Terms of use'],
    ['https://a.example/terms', 'toString', 'Terms'],
    ['https://a.example/caf%C3%A9-menu', null, 'Café menu'],
    ['https://a.example/docs/---/', null, 'Homepage'],
    ['https://a.example/%E0%A4%A', null, 'https://a.example/%E0%A4%A'],
    ['not an address', null, 'not an address'],
    ['https://a.example/iPhone_deals', null, 'IPhone deals'],
  ])('%s (%s) reads %s', (url, kind, title) => {
    expect(pageTitle(url, kind)).toBe(title);
  });
});

const page = {
  active: true,
  busy: false,
  status: null as string | null,
  hasBaseline: true,
};

describe('badges and buttons', () => {
  test.each([
    [{ state: 'archived', busy: true, status: 'failed' }, 'Archived', 'quiet'],
    [{ active: false }, 'Paused', 'quiet'],
    [{ state: 'paused', active: true, busy: true }, 'Paused', 'quiet'],
    [{ busy: true, status: 'failed' }, 'Checking', 'attention'],
    [{ status: 'queued' }, 'Checking', 'attention'],
    [{ status: 'processing', hasBaseline: false }, 'Checking', 'attention'],
    [{ status: 'failed', hasBaseline: false }, 'Check failed', 'alert'],
    [{ status: 'skipped' }, 'Check skipped', 'attention'],
    [{ status: 'done' }, 'Active', 'active'],
    [{ hasBaseline: false }, 'Needs first check', 'attention'],
  ])('monitored page %o', (changes, label, tone) => {
    expect(monitorBadge({ ...page, ...changes })).toEqual({ label, tone });
  });

  test.each([
    ['archived', true, true, 'error', 'Archived'],
    ['paused', true, true, null, 'Paused'],
    ['active', true, true, 'error', 'Checking'],
    ['active', false, false, 'error', 'Check failed'],
    ['active', true, false, 'retained', 'Active'],
    ['active', false, false, null, 'Needs first check'],
  ] as const)('website page %s baseline=%s checking=%s last=%s', (state, baseline, checking, last, label) => {
    expect(websitePageBadge(state, baseline, checking, last).label).toBe(label);
  });

  test.each([
    [true, true, 'Checking…'],
    [false, true, 'Retry'],
    [false, false, 'Check now'],
  ])('check button busy=%s failed=%s', (busy, failed, label) => {
    expect(checkButtonLabel(busy, failed)).toBe(label);
  });

  test('lifecycle state', () => {
    expect(pageState({ active: false })).toBe('paused');
    expect(pageState({ state: 'available' })).toBe('active');
    expect(pageState({ state: null })).toBe('active');
    expect(pageState({ state: 'archived', active: true })).toBe('archived');
    expect(countByState([{ active: false }, { state: 'archived' }, {}, { state: 'available' }])).toEqual({
      active: 2,
      paused: 1,
      archived: 1,
    });
    expect(stateCountsText({ active: 2, paused: 1, archived: 0 })).toBe('2 active · 1 paused · 0 archived');
  });
});

describe('texts', () => {
  test.each([
    [
      51,
      50,
      'This workspace is monitoring 51 pages. The plan allows 50 pages. Pause or archive 1 page before adding or resuming pages. History stays available.',
    ],
    [
      2,
      1,
      'This workspace is monitoring 2 pages. The plan allows 1 page. Pause or archive 1 page before adding or resuming pages. History stays available.',
    ],
    [
      1,
      0,
      'This workspace is monitoring 1 page. The plan allows 0 pages. Pause or archive 1 page before adding or resuming pages. History stays available.',
    ],
    [50, 50, null],
    [undefined, 50, null],
    [Number.NaN, 1, null],
    [Number.POSITIVE_INFINITY, 1, null],
    ['51', 50, null],
  ])('over the limit with %s of %s', (used, allowance, text) => {
    expect(slotOverLimitText(used, allowance)).toBe(text);
  });

  test('time cells', () => {
    expect(timeCell(null, 'Not yet')).toEqual({ text: 'Not yet' });
    expect(timeCell(undefined, 'None yet')).toEqual({ text: 'None yet' });
    expect(timeCell('yesterday-ish', 'Not yet')).toEqual({ text: 'Unavailable' });
    // An empty text is a time the service sent that is no time, not a missing one.
    expect(timeCell('', 'Not yet')).toEqual({ text: 'Unavailable' });
    expect(timeCell(' ', 'None yet')).toEqual({ text: 'Unavailable' });
    const cell = timeCell('2026-03-04T09:05:00Z', 'Not yet');
    expect(cell.dateTime).toBe('2026-03-04T09:05:00.000Z');
    expect(cell.text).toMatch(/Mar/);
    expect(cell.text).toMatch(/:05/);
  });

  test.each([
    ['', true],
    ['  PRICING ', true],
    ['acme\nhttps', true],
    ['acme https', false],
    ['nowhere', false],
  ])('search %j', (query, matches) => {
    expect(matchesSearch(query, ['Acme', 'https://acme.example/pricing', 'Pricing'])).toBe(matches);
  });
});

describe('row menu', () => {
  const base: MenuInput = {
    canManage: true,
    state: 'active',
    hasBaseline: false,
    companyArchived: false,
    geographic: true,
    monitoring: true,
  };
  const labels = (input: Partial<MenuInput>) => monitorMenuItems({ ...base, ...input }).map((item) => item.label);

  test.each([
    ['active', false, ['Pause', 'Archive', 'Correct URL']],
    ['active', true, ['Pause', 'Archive', 'Replace Page']],
    ['paused', false, ['Resume', 'Archive', 'Correct URL']],
    ['paused', true, ['Resume', 'Archive', 'Replace Page']],
    ['archived', false, ['Restore']],
    ['archived', true, ['Restore', 'Replace Page']],
  ] as const)('%s with baseline=%s', (state, hasBaseline, lifecycle) => {
    expect(labels({ state, hasBaseline })).toEqual(['Capture History', 'Geographic Capture', ...lifecycle]);
  });

  test('history and geographic labels; management and saving', () => {
    expect(labels({ canManage: false, monitoring: false, historyLabel: 'Check History' })).toEqual([
      'Check History',
      'Geographic evidence',
    ]);
    expect(labels({ geographic: false, canManage: false })).toEqual(['Capture History']);
    const resume = monitorMenuItems({ ...base, state: 'paused', companyArchived: true }).find((i) => i.id === 'resume');
    expect(resume).toMatchObject({ disabled: true, hint: 'Company is archived' });
    const saving = monitorMenuItems({ ...base, saving: true });
    expect(saving.filter((item) => item.disabled).map((item) => item.id)).toEqual(['pause', 'archive', 'correct-url']);
  });
});

describe('menu placement', () => {
  const view = { width: 1000, height: 700 };
  test.each([
    [
      'under the button, right edges aligned',
      { top: 100, bottom: 130, right: 600 },
      { width: 200, height: 150 },
      { left: 400, top: 134 },
    ],
    [
      'kept 8 px inside the right edge',
      { top: 100, bottom: 130, right: 1000 },
      { width: 200, height: 150 },
      { left: 792, top: 134 },
    ],
    [
      'kept 8 px inside the left edge',
      { top: 100, bottom: 130, right: 50 },
      { width: 200, height: 150 },
      { left: 8, top: 134 },
    ],
    [
      'unmeasured width counts as 200',
      { top: 100, bottom: 130, right: 600 },
      { width: 0, height: 150 },
      { left: 400, top: 134 },
    ],
    [
      'upward near the bottom',
      { top: 600, bottom: 630, right: 600 },
      { width: 200, height: 150 },
      { left: 400, top: 446 },
    ],
    [
      'upward but never above 8',
      { top: 100, bottom: 130, right: 600 },
      { width: 200, height: 650 },
      { left: 400, top: 8 },
    ],
    [
      'fits exactly at the bottom margin',
      { top: 500, bottom: 530, right: 600 },
      { width: 200, height: 158 },
      { left: 400, top: 534 },
    ],
  ])('%s', (_, button, panel, expected) => {
    expect(menuPlacement(button, panel, view)).toEqual(expected);
  });
});

describe('identity of polled records', () => {
  const a = { id: 'a', n: 1, mark: { x: 1 } };
  const b = { id: 'b', n: 2, mark: null };
  test('an identical poll keeps the earlier list; one changed record is the only new object', () => {
    const previous = [a, b];
    expect(keepEqualRows(previous, [{ ...a, mark: { x: 1 } }, { ...b }], (r) => r.id)).toBe(previous);
    const changed = keepEqualRows(previous, [{ ...a }, { ...b, n: 3 }], (r) => r.id);
    expect(changed[0]).toBe(a);
    expect(changed[1]).not.toBe(b);
    const reordered = keepEqualRows(previous, [{ ...b }, { ...a }], (r) => r.id);
    expect(reordered).not.toBe(previous);
    expect(reordered[0]).toBe(b);
    expect(keepEqualRows(previous, [{ ...a }], (r) => r.id)).toEqual([a]);
    expect(keepEqualRows(previous, [{ ...a, extra: 1 } as typeof a, b], (r) => r.id)[0]).not.toBe(a);
  });
});
