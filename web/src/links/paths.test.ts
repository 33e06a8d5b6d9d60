import { describe, expect, test } from 'vitest';
import { normalizeAppPath, parseAppPath, sectionPath, settingsTabFromQuery, splitAppPath } from './paths';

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

describe('normalizeAppPath', () => {
  test.each([
    ['/changes/abc?x=1#frag', '/changes/abc?x=1'],
    ['settings?tab=usage', '/settings?tab=usage'],
    ['/a/../b', '/b'],
    ['', '/'],
    ['https://example.com/app', '/app'],
    ['//example.com/app', '/app'],
    ['quorvane://localhost/reports', '/app'],
    ['https://user:pw@in-app.quorvane.invalid/reports', '/app'],
    ['http://[oops/', '/app'],
    ['/help/a%20b', '/help/a%20b'],
  ])('%s', (address, expected) => {
    expect(normalizeAppPath(address)).toBe(expected);
  });

  test.each([
    ['/settings?tab=usage', '/settings', '?tab=usage'],
    ['/app', '/app', ''],
    ['?tab=x', '/app', '?tab=x'],
    ['/a?b?c', '/a', '?b?c'],
  ])('splitAppPath(%s)', (inAppPath, path, query) => {
    expect(splitAppPath(inAppPath)).toEqual({ path, query });
  });
});

describe('settingsTabFromQuery', () => {
  test.each([
    ['?tab=usage', 'usage'],
    ['tab=organization', 'organization'],
    ['?tab=notifications&plan=pro', 'notifications'],
    ['?plan=professional', 'billing'],
    ['?addon=pages', 'billing'],
    ['?tab=nonsense&addon=x', 'billing'],
    ['?tab=nonsense', 'account'],
    ['?tab=Usage', 'account'],
    ['', 'account'],
  ])('%s', (query, expected) => {
    expect(settingsTabFromQuery(query)).toBe(expected);
  });
});
