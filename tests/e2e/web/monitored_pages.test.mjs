import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, pause } from './harness.mjs';
import { useInterfaceSuite } from './interface_suite.mjs';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

// The interface starts on its dashboard; the frame's navigation leads to the screen.
async function openPages() {
  const opened = await suite.openSignedIn();
  await opened.page.getByRole('navigation', { name: 'Workspace' }).getByRole('button', { name: 'Monitored Pages' }).click();
  return opened;
}

const pagesOf = async () => (await suite.service.control('monitoring/list')).pages;

test('/pages filtered and searched, with the over-limit line and slot figures', async () => {
  const { page, problems } = await openPages();
  await page.getByRole('heading', { name: 'Monitored Pages' }).waitFor();
  await page.getByText('24 / 20 slots').waitFor();
  await page.getByText('This workspace is monitoring 24 pages. The plan allows 20 pages. Pause or archive 4 pages before adding or resuming pages. History stays available.').waitFor();
  const filter = page.getByRole('group', { name: 'Monitored pages' });
  assert.equal(await filter.textContent(), 'Active 24Paused 3Archived 2');
  await filter.getByRole('button', { name: 'Paused 3' }).click();
  const rows = page.locator('.monitor-list li');
  assert.equal(await rows.count(), 3);
  await page.getByRole('searchbox', { name: 'Search pages or companies' }).fill('release');
  await rows.first().getByText('New release notes').waitFor();
  assert.equal(await rows.count(), 1);
  await page.getByRole('searchbox', { name: 'Search pages or companies' }).fill('tailspin');
  await rows.first().getByText('Company archived').waitFor();
  await rows.first().getByRole('button', { name: /^Actions for/ }).click();
  const resume = page.getByRole('menuitem', { name: 'Resume' });
  assert.equal(await resume.getAttribute('aria-disabled'), 'true');
  assert.equal(await resume.getAttribute('title'), 'Company is archived');
  await page.keyboard.press('Escape');
  await filter.getByRole('button', { name: 'Archived 2' }).click();
  await page.getByText('No pages match this search.').waitFor();
  await page.getByRole('searchbox', { name: 'Search pages or companies' }).fill('');
  assert.equal(await rows.count(), 2);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a page paused through its menu with the keyboard alone', async () => {
  const { page, problems } = await openPages();
  const target = (await pagesOf()).find((p) => p.url === 'https://northwind.example/pricing');
  const menuButton = page.getByRole('button', { name: 'Actions for Pricing' }).first();
  await menuButton.waitFor();
  const row = page.locator('.monitor-item', { has: page.getByText('https://northwind.example/pricing', { exact: true }) });
  await row.getByRole('button', { name: 'Actions for Pricing' }).focus();
  await page.keyboard.press('ArrowDown');
  const focusedText = () => page.evaluate(() => document.activeElement?.textContent);
  assert.equal(await focusedText(), 'Capture History');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedText(), 'Pause');
  await page.keyboard.press('Enter');
  await page.getByRole('dialog', { name: 'Pause monitoring' }).waitFor();
  assert.equal(await focusedText(), 'Pause');
  await page.keyboard.press('Enter');
  await page.getByRole('status').filter({ hasText: 'Monitoring paused. History remains available.' }).waitFor();
  await page.getByRole('button', { name: 'Paused 4' }).waitFor();
  assert.equal((await pagesOf()).find((p) => p.id === target.id).state, 'paused');
  assert.deepEqual(problems, []);
  await page.close();
});

test('"Check all now" queues every candidate and says how many', async () => {
  await suite.service.control('monitoring/settle-after', { ms: 0 });
  const before = await pagesOf();
  const candidates = before.filter((p) => p.state === 'active' && !p.companyArchived && p.eligible === true && !p.busy);
  const { page, problems } = await openPages();
  await page.getByRole('button', { name: 'Check all now' }).click();
  await page.getByText(`${candidates.length} queued, ${before.length - candidates.length} skipped.`).waitFor();
  await page.getByRole('button', { name: 'Check all now' }).and(page.locator(':disabled')).waitFor();
  const checking = page.locator('.monitor-status', { hasText: 'Checking' });
  await page.waitForFunction((n) => document.querySelectorAll('.monitor-status.is-attention').length >= n, candidates.length);
  assert.ok((await checking.count()) >= candidates.length);
  const log = await suite.service.log();
  const posts = log.filter((e) => e.method === 'POST' && e.path === '/v1/monitoring/actions');
  assert.deepEqual(posts.map((e) => JSON.parse(e.body)), [{ action: 'check' }]);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a check that ends after the user left "/pages" starts no polling for it', async () => {
  const { page, fake } = await openPages();
  await page.getByRole('button', { name: 'Check all now' }).waitFor();
  // The check is in flight until the test lets it go, after the user has left.
  await suite.service.control('fail', { method: 'POST', path: '/v1/monitoring/actions', held: true });
  await page.getByRole('button', { name: 'Check all now' }).click();
  const checkAsked = (entries) => entries.some((e) => e.method === 'POST' && e.path === '/v1/monitoring/actions');
  await eventually(async () => checkAsked(await suite.service.log()), 'the check request to reach the service');
  await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: 'Reports' }).click();
  await page.getByRole('heading', { name: 'Reports', level: 1 }).waitFor();
  // Counted as the page asks: a load asked before leaving may reach the service only later.
  const snapshotLoads = () =>
    fake.state.asked.filter((e) => e.method === 'GET' && e.path === '/v1/monitoring/actions').length;
  const loadsWhenLeft = snapshotLoads();
  await suite.service.control('release');
  await eventually(() => checkAsked(fake.state.answered), 'the check request to be answered');
  // Longer than one polling interval: a restarted poller would have loaded at once and again.
  await pause(6000);
  assert.equal(snapshotLoads(), loadsWhenLeft);
  await page.close();
});
