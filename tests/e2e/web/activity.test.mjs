import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pause } from './harness.mjs';
import { screenshots, useInterfaceSuite } from './interface_suite.mjs';
import catalog from '../../fake_service/demo_catalog.js';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

async function openActivity() {
  const opened = await suite.openSignedIn();
  await opened.page.getByRole('navigation', { name: 'Workspace' }).getByRole('button', { name: 'Monitoring Activity' }).click();
  await opened.page.getByRole('heading', { name: 'Monitoring Activity' }).waitFor();
  return opened;
}

const lastAttemptQuery = async () =>
  (await suite.service.log()).filter((entry) => entry.path === '/v1/monitoring/attempts').at(-1).query;

test('/activity lists every execution, filters and pages, and its links are safe', async () => {
  const { page, problems } = await openActivity();
  const rows = page.locator('.activity-screen .history-row');
  await rows.first().waitFor();
  assert.equal(await rows.count(), 25);
  assert.equal(await lastAttemptQuery(), '?limit=25&offset=0');
  assert.equal(await rows.first().getByRole('link').getAttribute('href'), 'https://northwind.example/');
  await rows.first().getByText('In progress').waitFor();
  await page.screenshot({ path: join(screenshots, 'activity.png') });

  await page.getByRole('button', { name: 'Next' }).click();
  await page.waitForFunction(() => document.querySelectorAll('.activity-screen .history-row').length === 15);
  assert.equal(await lastAttemptQuery(), '?limit=25&offset=25');
  assert.equal(await page.getByRole('button', { name: 'Next' }).isDisabled(), true);

  await page.getByLabel('Status').selectOption('failed');
  await page.waitForFunction(() => document.querySelectorAll('.activity-screen .history-row').length < 15);
  assert.equal(await lastAttemptQuery(), '?status=failed&limit=25&offset=0');
  for (const row of await rows.all()) await row.locator('.is-failed', { hasText: 'Failed' }).waitFor();
  await rows.first().getByText('The page did not answer within 30 seconds.').waitFor();

  await page.getByLabel('Trigger').selectOption('manual');
  await page.getByLabel('Status').selectOption('');
  await page.waitForFunction(() => document.querySelectorAll('.activity-screen .history-row').length === 10);
  assert.equal(await lastAttemptQuery(), '?trigger=manual&limit=25&offset=0');

  // A service that sends a script address gets text, not a link.
  await suite.service.control('monitoring_history/attempts', {
    attempts: [{ url: 'javascript:alert(document.domain)', trigger: 'manual', errorMessage: 'Scripted address' }],
  });
  await page.getByLabel('Trigger').selectOption('');
  await page.getByLabel('Trigger').selectOption('manual');
  const scripted = rows.filter({ hasText: 'Scripted address' });
  await scripted.waitFor();
  assert.equal(await scripted.getByRole('link').count(), 0);
  await scripted.getByText('javascript:alert(document.domain)').waitFor();
  assert.deepEqual(problems, []);
  await page.close();
});

test('an attempt\'s "View change" opens the change', async () => {
  const { page } = await openActivity();
  const row = page.locator('.activity-screen .history-row').filter({ has: page.getByRole('button', { name: 'View change' }) }).first();
  await row.getByRole('button', { name: 'View change' }).click();
  await page.waitForFunction(() => !document.querySelector('.activity-screen'));
  assert.equal(await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: 'Changes' }).getAttribute('aria-current'), 'page');
  await page.close();
});

test('a page\'s capture history: paging, the kind and country filters', async () => {
  const first = catalog.pages[0];
  const opened = await suite.openSignedIn();
  const { page, problems } = opened;
  await page.getByRole('navigation', { name: 'Workspace' }).getByRole('button', { name: 'Monitored Pages' }).click();
  const row = page.locator('.monitor-list li').filter({ hasText: first.url }).first();
  await row.locator('.monitor-title').click();
  const dialog = page.getByRole('region', { name: 'Capture History' });
  await dialog.getByText(first.url).waitFor();
  const captures = dialog.locator('.history-row');
  await captures.first().waitFor();
  assert.equal(await captures.count(), 25);
  await page.screenshot({ path: join(screenshots, 'capture-history.png') });
  const query = async () =>
    (await suite.service.log()).filter((entry) => entry.path === '/v1/monitoring/captures').at(-1).query;
  await dialog.getByRole('button', { name: 'Next' }).click();
  await page.waitForFunction(() => document.querySelectorAll('.check-history .history-row').length < 25);
  assert.equal(await query(), `?subscriptionId=${first.monitorId}&limit=25&offset=25`);

  await dialog.getByLabel('Country').selectOption('JP');
  await dialog.locator('.history-row', { hasText: 'Japan' }).first().waitFor();
  assert.equal(await query(), `?subscriptionId=${first.monitorId}&country=JP&limit=25&offset=0`);
  assert.equal(await captures.count(), 1);

  await dialog.getByLabel('Show').selectOption('standard');
  assert.equal(await dialog.getByLabel('Country').isDisabled(), true);
  await page.waitForFunction(() => document.querySelectorAll('.check-history .history-row').length === 25);
  assert.match(await query(), /kind=standard&limit=25&offset=0$/);
  assert.equal(await dialog.getByLabel('Country').inputValue(), '');
  await dialog.getByRole('button', { name: 'Close Capture History' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.deepEqual(problems, []);
  await page.close();
});

test('a loopback page address is text: a click on it leaves the window where it is', async () => {
  await suite.service.control('monitoring_history/attempts', {
    attempts: [
      { url: 'http://127.0.0.1:9/pricing', errorMessage: 'Loopback address' },
      { url: 'http://app.localhost:9/', errorMessage: 'Name under localhost' },
    ],
  });
  const { page, fake, problems } = await openActivity();
  const rows = page.locator('.activity-screen .history-row');
  for (const [text, url] of [['Loopback address', 'http://127.0.0.1:9/pricing'], ['Name under localhost', 'http://app.localhost:9/']]) {
    const row = rows.filter({ hasText: text });
    await row.waitFor();
    assert.equal(await row.getByRole('link').count(), 0);
    await row.getByText(url, { exact: true }).click();
  }
  const address = page.url();
  await pause(500);
  assert.equal(page.url(), address);
  await page.getByRole('heading', { name: 'Monitoring Activity' }).waitFor();
  assert.deepEqual(fake.state.opened, []);
  assert.deepEqual(problems, []);
  await page.close();
});
