// The billing and usage tabs in Chromium against the seeded fake service: the trial's status and
// allowances, the portal and add-on checkout handed to the default browser, plan checkout for a
// workspace without a subscription (an http address refused), and the usage figures with Refresh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { screenshots, useInterfaceSuite } from './interface_suite.mjs';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

async function openTab(name) {
  const opened = await suite.openSignedIn();
  await opened.page.locator('.sidebar').getByRole('button', { name: 'Settings', exact: true }).click();
  await opened.page.locator('.settings-tabs').getByRole('button', { name }).click();
  return opened;
}

async function waitForOpened(fake, count) {
  for (const end = Date.now() + 30000; fake.state.opened.length < count; ) {
    if (Date.now() > end) throw new Error(`expected ${count} opened addresses, saw ${fake.state.opened.length}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return fake.state.opened;
}

test('the trial on the billing tab: status, allowances, portal and add-on checkout', async () => {
  const { page, fake, problems } = await openTab('Billing & Subscription');
  await page.getByText(/^Starter is in its trial\. Trial ends [A-Z][a-z]{2} \d{1,2}, \d{4}\./).waitFor();
  await page.getByText('20 pages · Every 6 hours · 90 days of evidence').waitFor();
  await page.getByText(/^12 of 50 Intelligence analyses used, 38 remaining, resets \d{4}-\d{2}-\d{2}\./).waitFor();
  assert.equal(await page.getByRole('heading', { name: 'Choose a plan' }).count(), 0);
  await page.screenshot({ path: join(screenshots, 'billing.png'), fullPage: true });

  await page.getByRole('button', { name: 'Manage billing' }).click();
  assert.deepEqual(await waitForOpened(fake, 1), ['https://billing.quorvane.example/portal/org-a']);
  await page.locator('.billing-card', { hasText: 'Geo Plus' }).getByRole('button', { name: 'Add Geographic Capture' }).click();
  assert.equal(
    (await waitForOpened(fake, 2))[1],
    'https://billing.quorvane.example/checkout/addon/geo_plus?organization=org-a',
  );
  const posts = (await suite.service.log()).filter((entry) => entry.method === 'POST' && entry.path.startsWith('/v1/billing'));
  assert.deepEqual(posts.map((entry) => [entry.path, entry.body]), [
    ['/v1/billing/portal', ''],
    ['/v1/billing/addons/checkout', '{"addonKey":"geo_plus"}'],
  ]);
  assert.deepEqual(problems, []);
});

test('plan checkout opens only an https address', async () => {
  await suite.service.control('billing/set', { billing: { subscription: null, portalAvailable: false } });
  const { page, fake, problems } = await openTab('Billing & Subscription');
  const professional = page.locator('.billing-card.featured');
  await professional.getByText('$149 / month').waitFor();
  await professional.getByRole('button', { name: 'Start free trial' }).click();
  assert.deepEqual(await waitForOpened(fake, 1), [
    'https://billing.quorvane.example/checkout/checkout/professional?organization=org-a',
  ]);

  await suite.service.control('billing/hosted', { kind: 'checkout', body: { url: 'http://billing.quorvane.example/x' } });
  await page.locator('.billing-card', { hasText: 'Starter' }).getByRole('button', { name: 'Start free trial' }).click();
  await page.getByRole('alert').getByText('Checkout could not be started.').waitFor();
  assert.equal(fake.state.opened.length, 1);
  assert.deepEqual(problems, []);
});

test('the usage tab: figures, the over-limit sentence, Refresh and a failure', async () => {
  const { page, problems } = await openTab('Usage & Limits');
  await page.getByText(/^Starter · Trial · Trial ends /).waitFor();
  const pages = page.locator('.usage-tile', { hasText: 'Monitored pages' });
  assert.equal(await pages.locator('.usage-value').textContent(), '24 of 20');
  await pages.getByText('This workspace is monitoring 24 pages. The plan allows 20 pages. Pause or archive 4 pages before adding or resuming pages. History stays available.').waitFor();
  await page.locator('.usage-tile', { hasText: 'Plan monitoring frequency' }).getByText('Every 6 hours').waitFor();
  await page.getByRole('heading', { name: 'Geographic Capture' }).waitFor();
  await page.screenshot({ path: join(screenshots, 'usage.png'), fullPage: true });

  await suite.service.control('usage/set', { usage: { pages: { used: 18, allowance: 20, remaining: 2 } } });
  await page.getByRole('button', { name: 'Refresh' }).click();
  await page.getByText('2 remaining · enabled pages only').waitFor();
  assert.equal(await page.getByText(/^This workspace is monitoring/).count(), 0);

  await suite.service.control('fail', { method: 'GET', path: '/v1/usage', status: 500, body: 'oops' });
  await page.getByRole('button', { name: 'Refresh' }).click();
  await page.getByRole('alert').getByText('Usage could not be loaded. Try again.').waitFor();
  assert.equal(await page.locator('.usage-tile').count(), 0);

  await page.getByRole('link', { name: 'About allowances' }).click();
  await page.getByRole('heading', { name: 'Monitoring and capture allowances', level: 1 }).waitFor();
  assert.deepEqual(problems, []);
});
