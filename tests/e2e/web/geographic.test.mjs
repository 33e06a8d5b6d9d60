import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { eventually, pause } from './harness.mjs';
import { screenshots, useInterfaceSuite } from './interface_suite.mjs';
import catalog from '../../fake_service/demo_catalog.js';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

async function openPanel(url) {
  const opened = await suite.openSignedIn();
  const { page } = opened;
  await page.getByRole('navigation', { name: 'Workspace' }).getByRole('button', { name: 'Monitored Pages' }).click();
  const row = page.locator('.monitor-list li').filter({ hasText: url }).first();
  await row.getByRole('button', { name: /^Actions for/ }).click();
  await page.getByRole('menuitem', { name: 'Geographic Capture' }).click();
  const panel = page.getByRole('region', { name: 'Geographic Capture' });
  await panel.getByText('Scheduled monitoring').waitFor();
  return { ...opened, panel };
}

test('a one-time capture is queued and completes across polls', async () => {
  const first = catalog.pages[0];
  const { page, panel, problems } = await openPanel(first.url);
  await panel.getByText('Geo Plus · active · 120 of 500 used · 380 remaining in the current 30-day window').waitFor();
  await panel.getByText(/^Germany · Every 12 hours · Enabled · Next check /).waitFor();
  await panel.getByText('Japan · Every 6 hours · Paused').waitFor();
  await panel.getByLabel('Capture from').selectOption('FR');
  await panel.getByRole('button', { name: 'Capture from selected country' }).click();
  await panel.getByRole('status').getByText('Capture from France queued.').waitFor();
  const jobs = panel.getByRole('list', { name: 'Geographic Captures' });
  await jobs.getByText(/^France · (queued|processing) · On demand$/).waitFor();
  assert.equal(await panel.getByRole('button', { name: 'Capture from selected country' }).isDisabled(), true);
  // Each poll moves the job on; it completes within a few polls of 5 seconds.
  const done = jobs.locator('li', { hasText: 'France · completed · On demand · baseline' });
  await done.waitFor({ timeout: 40_000 });
  await done.getByText(/^Captured .+ · Observed country: FR$/).waitFor();
  await done.getByRole('button', { name: 'Screenshot' }).waitFor();
  await panel.getByRole('heading', { name: 'Geographic Capture' }).scrollIntoViewIfNeeded();
  await page.screenshot({ path: join(screenshots, 'geographic-panel.png') });
  assert.equal(await panel.getByRole('button', { name: 'Capture from selected country' }).isDisabled(), false);
  const posts = (await suite.service.log()).filter((entry) => entry.method === 'POST' && entry.path === '/v1/geographic-captures');
  assert.deepEqual(posts.map((entry) => JSON.parse(entry.body)), [{ monitorId: first.monitorId, country: 'FR' }]);
  assert.equal(posts[0].headers['content-type'], 'application/json');
  assert.deepEqual(problems, []);
  await page.close();
});

test('pausing, resuming and removing a schedule, and a retry of a failed job', async () => {
  const first = catalog.pages[0];
  const { page, panel } = await openPanel(first.url);
  const japan = panel.locator('li', { hasText: 'Japan · Every 6 hours · Paused' });
  await japan.getByRole('button', { name: 'Resume' }).click();
  await panel.getByRole('status').getByText('Schedule resumed.').waitFor();
  await panel.locator('li', { hasText: /^Japan · Every 6 hours · Enabled/ }).getByRole('button', { name: 'Remove' }).click();
  await panel.getByRole('status').getByText('Geographic schedule removed. Historical evidence is kept.').waitFor();
  await panel.getByText(/^Japan · Every 6 hours/).waitFor({ state: 'detached' });
  const puts = (await suite.service.log()).filter((entry) => entry.method === 'PUT');
  assert.deepEqual(JSON.parse(puts[0].body), { monitorId: first.monitorId, country: 'JP', intervalMs: 21_600_000, enabled: true });

  await panel.getByRole('button', { name: 'Retry BR' }).click();
  await panel.getByRole('status').getByText('Capture from Brazil queued.').waitFor();
  await page.close();
});

const panelLoads = async (monitorId) =>
  (await suite.service.log()).filter(
    (entry) => entry.method === 'GET' && entry.path === '/v1/geographic-captures' && entry.query === `?monitorId=${monitorId}`,
  ).length;

test('an action that ends after the panel closed starts no polling for it', async () => {
  const first = catalog.pages[0];
  const { page, panel, fake } = await openPanel(first.url);
  await panel.getByText('Japan · Every 6 hours · Paused').waitFor();
  // The capture request is in flight until the test lets it go, after the panel has closed.
  await suite.service.control('fail', { method: 'POST', path: '/v1/geographic-captures', held: true });
  await panel.getByLabel('Capture from').selectOption('FR');
  await panel.getByRole('button', { name: 'Capture from selected country' }).click();
  const captureAsked = (entries) =>
    entries.some((entry) => entry.method === 'POST' && entry.path === '/v1/geographic-captures');
  await eventually(async () => captureAsked(await suite.service.log()), 'the capture request to reach the service');
  await page.getByRole('button', { name: 'Close Geographic Capture' }).click();
  await panel.waitFor({ state: 'detached' });
  // Counted as the page asks: a load asked before closing may reach the service only later.
  const askedLoads = () =>
    fake.state.asked.filter(
      (entry) =>
        entry.method === 'GET' && entry.path === '/v1/geographic-captures' && entry.query === `?monitorId=${first.monitorId}`,
    ).length;
  const loadsWhenClosed = askedLoads();
  await suite.service.control('release');
  await eventually(() => captureAsked(fake.state.answered), 'the capture request to be answered');
  // Longer than one polling interval: a restarted poller would have loaded at once and again.
  await pause(6000);
  assert.equal(askedLoads(), loadsWhenClosed);
  await page.close();
});

test('the reload after an action is a request of its own, not one sent before the action', async () => {
  const first = catalog.pages[0];
  const { page, panel } = await openPanel(first.url);
  await panel.getByText('Japan · Every 6 hours · Paused').waitFor();
  // A load that is still out when the action ends never answers: only a new request can show
  // what the action did.
  await suite.service.control('fail', { method: 'GET', path: '/v1/geographic-captures', hang: true });
  const before = await panelLoads(first.monitorId);
  await panel.getByRole('button', { name: 'Refresh' }).click();
  await eventually(async () => (await panelLoads(first.monitorId)) > before, 'the refresh to reach the service');
  await panel.locator('li', { hasText: /^Germany · Every 12 hours · Enabled/ }).getByRole('button', { name: 'Pause' }).click();
  await panel.getByRole('status').getByText('Schedule paused.').waitFor();
  await panel.getByText(/^Germany · Every 12 hours · Paused/).waitFor();
  await page.close();
});
