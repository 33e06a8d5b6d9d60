// The help center in Chromium against the fake service: search, read, follow a related article
// and come back to the same results.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { useInterfaceSuite } from './interface_suite.mjs';

const suite = useInterfaceSuite();

test('search help, open an article, follow a related link and return to the results with the query', async () => {
  const { page, problems } = await suite.openSignedIn();
  await page.getByRole('navigation', { name: 'Support' }).getByRole('button', { name: 'Help & Support' }).click();
  await page.getByRole('heading', { level: 1, name: 'Help & Support' }).waitFor();
  assert.equal(await page.getByRole('region', { name: 'Help articles' }).getByRole('heading', { level: 2 }).count(), 10);

  await page.getByRole('searchbox', { name: 'Search help' }).fill('watchlist');
  const results = page.getByRole('region', { name: 'Help articles' });
  await results.getByRole('status').filter({ hasText: /articles$/ }).waitFor();
  const first = results.getByRole('link').first();
  const firstTitle = await first.locator('.help-item-title').textContent();
  assert.match(firstTitle, /Watchlists/);

  await page.getByRole('searchbox', { name: 'Search help' }).press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { level: 1, name: firstTitle }).waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'H1');

  const related = page.getByRole('region', { name: 'Related' }).getByRole('link').first();
  const relatedTitle = await related.textContent();
  assert.match(await related.getAttribute('href'), /\?q=watchlist$/);
  await related.click();
  await page.getByRole('heading', { level: 1, name: relatedTitle }).waitFor();

  await page.getByRole('link', { name: 'Back to results' }).click();
  await results.getByRole('status').filter({ hasText: /articles$/ }).waitFor();
  assert.equal(await page.getByRole('searchbox', { name: 'Search help' }).inputValue(), 'watchlist');
  assert.equal(await results.getByRole('link').first().locator('.help-item-title').textContent(), firstTitle);
  assert.deepEqual(problems, []);
  await page.close();
});
