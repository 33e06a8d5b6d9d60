import { describe, expect, test } from 'vitest';
import { parseAppPath, sectionPath } from './paths';
import { relativeAge } from './relative-age';
import { pageLabel } from './notification-records';

describe('parseAppPath', () => {
  test.each([
    ['', { section: 'dashboard' }],
    ['/', { section: 'dashboard' }],
    ['/app', { section: 'dashboard' }],
    ['/app/more', { section: 'dashboard' }],
    ['/unknown/x', { section: 'dashboard' }],
    ['/companies', { section: 'companies' }],
    ['/companies/a%20b', { section: 'companies', companyId: 'a b' }],
    ['/companies/c1/changes', { section: 'companies', companyId: 'c1', companyChanges: true }],
    ['/companies/c1/other', { section: 'companies', companyId: 'c1' }],
    ['//companies//c1//', { section: 'companies', companyId: 'c1' }],
    ['/changes', { section: 'changes' }],
    ['/changes/ch1', { section: 'changes', changeId: 'ch1' }],
    ['/watchlists/w%2F1', { section: 'watchlists', watchlistId: 'w/1' }],
    ['/help/getting-started', { section: 'help', articleId: 'getting-started' }],
    ['/intelligence/anything', { section: 'intelligence' }],
    ['/settings', { section: 'settings' }],
    ['/reports', { section: 'reports' }],
    ['/pages', { section: 'pages' }],
    ['/activity', { section: 'activity' }],
    ['/companies/%E0%A4%A', { section: 'companies', companyId: '%E0%A4%A' }],
  ])('%j', (path, expected) => {
    expect(parseAppPath(path)).toEqual(expected);
  });

  test('section paths', () => {
    expect(sectionPath('dashboard')).toBe('/app');
    expect(sectionPath('pages')).toBe('/pages');
  });
});

describe('relativeAge', () => {
  const now = Date.parse('2026-03-10T12:00:00Z');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  test.each([
    ['29 s', ago(29_000), 'just now'],
    ['30 s', ago(30_000), '1m ago'],
    ['59 min 29 s', ago(59 * 60_000 + 29_000), '59m ago'],
    ['59 min 40 s', ago(59 * 60_000 + 40_000), '1h ago'],
    ['90 min', ago(90 * 60_000), '2h ago'],
    ['23 h 29 min', ago((23 * 60 + 29) * 60_000), '23h ago'],
    ['36 h', ago(36 * 3_600_000), '2d ago'],
    ['the future', ago(-3_600_000), 'just now'],
    ['garbage', 'yesterday-ish', 'time unavailable'],
    ['empty', '', 'time unavailable'],
  ])('%s', (_name, text, expected) => {
    expect(relativeAge(text, now)).toBe(expected);
  });
});

test.each([
  ['https://shop.example.com/pricing?x=1', 'shop.example.com/pricing'],
  ['https://shop.example.com/', 'shop.example.com'],
  ['http://shop.example.com:8080/a', 'shop.example.com:8080/a'],
  ['not a url', 'not a url'],
])('page label of %s', (address, expected) => {
  expect(pageLabel(address)).toBe(expected);
});
