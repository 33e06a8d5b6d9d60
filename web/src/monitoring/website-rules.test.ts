import { afterEach, describe, expect, test, vi } from 'vitest';
import type { DiscoveredPage } from './website-records';
import {
  availablePages,
  clampPage,
  effectiveSelection,
  lastRetainedChange,
  pageCount,
  pageSlice,
  readExpanded,
  toggleAddress,
  writeExpanded,
} from './website-rules';

const found = (n: number, monitored = false): DiscoveredPage => ({
  url: `https://a.example/p${n}`,
  classification: 'other',
  monitored,
});
const fortyOne = Array.from({ length: 41 }, (_, i) => found(i + 1));

describe('pager', () => {
  test.each([
    [41, 20, 3],
    [41, 50, 1],
    [40, 20, 2],
    [20, 20, 1],
    [0, 20, 1],
  ])('%i pages at %i a page make %i', (count, size, pages) => {
    expect(pageCount(count, size)).toBe(pages);
  });

  test.each([
    [7, 3, 3],
    [Number.NaN, 3, 1],
    [Number.POSITIVE_INFINITY, 3, 1],
    [0, 3, 1],
    [-2, 3, 1],
    [2.7, 3, 2],
  ])('page %s of %i reads %i', (requested, count, page) => {
    expect(clampPage(requested, count)).toBe(page);
  });

  test('slices of 41 pages', () => {
    expect(pageSlice(fortyOne, 3, 20).map((p) => p.url)).toEqual(['https://a.example/p41']);
    expect(pageSlice(fortyOne, 7, 20)).toHaveLength(1);
    expect(pageSlice(fortyOne, Number.NaN, 20)[0]!.url).toBe('https://a.example/p1');
    expect(pageSlice(fortyOne, 2, 50)).toHaveLength(41);
  });
});

describe('selection', () => {
  test('ticked order, each once, only what is still available', () => {
    const available = availablePages([found(1), found(2, true), found(3), found(4)]);
    let selected = toggleAddress([], 'https://a.example/p4', true);
    selected = toggleAddress(selected, 'https://a.example/p1', true);
    selected = toggleAddress(selected, 'https://a.example/p4', true);
    selected = [...selected, 'https://a.example/p2', 'https://a.example/gone', 'https://a.example/p1'];
    expect(effectiveSelection(selected, available)).toEqual(['https://a.example/p4', 'https://a.example/p1']);
    expect(toggleAddress(selected, 'https://a.example/p4', false)).not.toContain('https://a.example/p4');
  });

  test('select all then tick again adds no duplicate', () => {
    const all = fortyOne.map((p) => p.url);
    expect(effectiveSelection(toggleAddress(all, all[5]!, true), fortyOne)).toHaveLength(41);
  });
});

test('last change only when the latest capture differs from the baseline', () => {
  const mark = (id: string) => ({ observationId: id, capturedAt: 'c', retainedAt: `r-${id}` });
  expect(lastRetainedChange({ baseline: mark('a'), latest: mark('b') })).toBe('r-b');
  expect(lastRetainedChange({ baseline: mark('a'), latest: mark('a') })).toBeNull();
  expect(lastRetainedChange({ baseline: null, latest: mark('b') })).toBeNull();
  expect(lastRetainedChange({})).toBeNull();
});

describe('expanded state in session storage', () => {
  afterEach(() => {
    sessionStorage.clear();
    vi.restoreAllMocks();
  });

  test.each([
    ['nothing stored', null, true],
    ['not JSON', '{oops', true],
    ['an array', '[1]', true],
    ['a company entry that is not an object', '{"c1":"x"}', true],
    ['the text "false"', '{"c1":{"a.example":"false"}}', true],
    ['false', '{"c1":{"a.example":false}}', false],
  ])('%s', (_, stored, expanded) => {
    if (stored !== null) sessionStorage.setItem('quorvane.website-sections', stored);
    expect(readExpanded('c1', 'a.example')).toBe(expanded);
  });

  test('writing keeps the other hosts and companies, and over unreadable text starts afresh', () => {
    sessionStorage.setItem('quorvane.website-sections', '{"c1":{"b.example":false},"c2":{"x":true}}');
    writeExpanded('c1', 'a.example', false);
    expect(JSON.parse(sessionStorage.getItem('quorvane.website-sections')!)).toEqual({
      c1: { 'b.example': false, 'a.example': false },
      c2: { x: true },
    });
    sessionStorage.setItem('quorvane.website-sections', 'not json');
    writeExpanded('c1', 'a.example', false);
    expect(readExpanded('c1', 'a.example')).toBe(false);
  });

  test('storage that throws leaves every panel expanded', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(() => writeExpanded('c1', 'a.example', false)).not.toThrow();
    expect(readExpanded('c1', 'a.example')).toBe(true);
  });
});
