// The dashboard in Chromium against the seeded fake service: the week drawn from one request, the
// remembered view on return while the refresh is still out, a failed refresh over it, and the
// welcome panel of a workspace without a subscription leading to the plans.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { screenshots, useInterfaceSuite } from './interface_suite.mjs';
import catalog from '../../fake_service/demo_catalog.js';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

const dashboardLoads = async () => (await suite.service.log()).filter((entry) => entry.path === '/v1/dashboard');

async function waitForLoads(count) {
  for (const end = Date.now() + 30000; ; ) {
    const loads = await dashboardLoads();
    if (loads.length >= count) return loads;
    if (Date.now() > end) throw new Error(`expected ${count} dashboard requests, saw ${loads.length}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const nav = (page, name) => page.locator('.sidebar').getByRole('button', { name, exact: true });

test('the dashboard is populated, and a return shows the remembered view while the refresh is out', async () => {
  const { page, problems } = await suite.openSignedIn({ path: '/app' });
  await page.getByRole('heading', { name: 'Recent Meaningful Changes' }).waitFor();
  const [first] = await waitForLoads(1);
  const offset = await page.evaluate(() => new Date().getTimezoneOffset());
  assert.equal(first.query, `?offsetMinutes=${offset}`);

  const week = catalog.changes.filter((c) => c.page.company.organization === 'org-a' && Date.now() - Date.parse(c.createdAt) < 7 * 86400000);
  const changes = page.locator('.metric-card.emphasised');
  assert.equal(await changes.locator('h2').textContent(), 'Meaningful changes');
  assert.equal(await changes.locator('.metric-value').textContent(), String(week.length));
  await page.getByRole('button', { name: 'Team plan price raised' }).waitFor();
  await page.getByRole('button', { name: 'HTTP 200 → 503' }).waitFor();
  await page.getByRole('group', { name: 'HTTP 200 to HTTP 503' }).waitFor();
  await page.getByText('5 with changes of 5 monitored').waitFor();
  await page.getByRole('img', { name: `${week.length} meaningful changes by type` }).waitFor();
  assert.equal(await page.locator('.day-bar').count(), 7);
  assert.equal(await page.locator('.sparkline').count(), 5);
  await page.getByRole('heading', { name: 'Geographic Capture' }).waitFor();
  assert.equal(await page.getByText('Welcome to Quorvane.').count(), 0);
  await page.screenshot({ path: join(screenshots, 'dashboard.png'), fullPage: true });

  // The next dashboard request never answers: what shows on return can only be the remembered view.
  await suite.service.control('fail', { method: 'GET', path: '/v1/dashboard', hang: true });
  await nav(page, 'Reports').click();
  await page.getByRole('heading', { name: 'Monitoring report' }).waitFor();
  await nav(page, 'Dashboard').click();
  await page.getByRole('button', { name: 'Team plan price raised' }).waitFor();
  await waitForLoads(2);
  assert.equal(await page.getByText('Loading dashboard…').count(), 0);

  // A refresh that fails keeps the view and adds the error line with "Try again".
  await suite.service.control('fail', {
    method: 'GET',
    path: '/v1/dashboard',
    status: 503,
    body: { error: 'unavailable', message: 'The dashboard is being rebuilt.' },
  });
  await nav(page, 'Reports').click();
  await nav(page, 'Dashboard').click();
  await page.getByRole('alert').getByText('The dashboard is being rebuilt.').waitFor();
  await page.getByRole('button', { name: 'Team plan price raised' }).waitFor();
  await page.getByRole('button', { name: 'Try again' }).click();
  await page.getByText('The dashboard is being rebuilt.').waitFor({ state: 'detached' });

  await page.getByRole('button', { name: 'Team plan price raised' }).click();
  await page.getByRole('heading', { name: 'Change', exact: false }).first().waitFor();
  assert.match(await page.evaluate(() => document.body.textContent ?? ''), /Change/);
  assert.deepEqual(problems, []);
});

test('a workspace without a subscription is welcomed and led to the plans', async () => {
  const { page, fake, problems } = await suite.openSignedIn({ path: '/app' });
  await page.getByRole('heading', { name: 'Recent Meaningful Changes' }).waitFor();
  await nav(page, 'Settings').click();
  await page.locator('.settings-tabs').getByRole('button', { name: 'Organization' }).click();
  await page.getByRole('button', { name: 'Switch organization' }).click();
  await page.getByText('Welcome to Quorvane.').waitFor();
  await page.getByText('No meaningful changes in the last 7 days.').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Team plan price raised' }).count(), 0);
  await page.getByRole('button', { name: 'Choose your plan' }).click();
  await page.getByRole('heading', { name: 'Choose a plan' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Start free trial' }).count(), 3);
  assert.deepEqual(fake.state.opened, []);
  assert.deepEqual(problems, []);
});
