import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot } from './harness.mjs';
import { screenshots, signIn, trackerBytes, useInterfaceSuite } from './interface_suite.mjs';

const needsNotifications = existsSync(join(repoRoot, 'tests', 'fake_service', 'areas', 'notifications.js'))
  ? {}
  : { skip: 'the fake service has no notifications area in this tree' };

const suite = useInterfaceSuite();
const openInterface = (options) => suite.openInterface(options);

// The change's screen is up and has asked the service for that change.
async function changeScreenOpened(page, changeId) {
  await page.getByRole('heading', { name: 'Change', level: 1 }).waitFor();
  for (let waited = 0; ; waited += 100) {
    const log = await suite.service.log();
    if (log.some((entry) => entry.method === 'GET' && entry.path === `/v1/changes/${changeId}`)) return;
    if (waited > 20000) throw new Error(`the change ${changeId} was never requested`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test('sign in, the frame, the bell, and an item that opens its change and is marked read', needsNotifications, async () => {
  const { notices } = await suite.service.control('notifications/add', {
    notices: [
      { title: 'Pricing page changed', companyName: 'Acme' },
      { title: 'New plan launched', kind: 'intelligence', unread: false },
      { title: 'Terms updated' },
    ],
  });
  const { page, fake, problems } = await openInterface();
  await signIn(page);
  assert.equal(fake.state.calls[0], 'desktop_config');
  const bell = page.getByRole('button', { name: 'Notifications, 2 unread' });
  await bell.waitFor();
  assert.equal(await bell.locator('.bell-badge').textContent(), '2');
  await bell.click();
  const panel = page.getByRole('region', { name: 'Notifications' });
  await panel.getByText('New plan launched').waitFor();
  await panel.getByRole('button', { name: /Pricing page changed/ }).click();
  await changeScreenOpened(page, notices[0].changeId);
  const primary = page.getByRole('navigation', { name: 'Primary' });
  assert.equal(await primary.getByRole('button', { name: 'Changes' }).getAttribute('aria-current'), 'page');
  await page.getByRole('button', { name: 'Notifications, 1 unread' }).waitFor();
  const { notices: stored } = await suite.service.control('notifications/list');
  assert.equal(stored.find((n) => n.id === notices[0].id).unread, false);
  const log = await suite.service.log();
  const read = log.find((entry) => entry.method === 'POST' && entry.path === `/v1/notifications/${notices[0].id}/read`);
  assert.ok(read, 'the read request reached the service');
  assert.equal(read.headers.authorization, `Bearer ${fake.state.token}`);
  assert.equal(read.headers['x-quorvane-request'], '1');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a banner click event opens the change while signed in', needsNotifications, async () => {
  const { notices } = await suite.service.control('notifications/add', { notice: { title: 'From a banner' } });
  const { page, fake } = await openInterface({ bridge: { state: { signedIn: false } } });
  await signIn(page);
  await page.waitForFunction(() => window.__quorvaneHarnessEmit('probe', null) === 0);
  const delivered = await fake.emit('native-notification-open', {
    href: `/changes/${notices[0].changeId}`,
    notificationId: notices[0].id.toUpperCase(),
  });
  assert.equal(delivered, 1);
  await changeScreenOpened(page, notices[0].changeId);
  await page.getByRole('button', { name: 'Notifications' }).waitFor();
  await page.close();
});

test('the frame folds at 860 pixels: sidebar above at 860, beside at 861', async () => {
  for (const [width, beside] of [
    [861, true],
    [860, false],
  ]) {
    const { page } = await openInterface({ width, height: 700 });
    await signIn(page);
    const sidebar = await page.locator('.sidebar').boundingBox();
    const workspace = await page.locator('.workspace').boundingBox();
    if (beside) {
      assert.ok(sidebar.x + sidebar.width <= workspace.x + 1, `at ${width} the sidebar stands beside`);
      assert.ok(Math.abs(sidebar.y - workspace.y) < 2);
    } else {
      assert.ok(sidebar.y + sidebar.height <= workspace.y + 1, `at ${width} the sidebar stands above`);
    }
    await page.screenshot({ path: join(screenshots, `frame-${width}.png`) });
    await page.close();
  }
});

test('print hides the navigation and the bell', async () => {
  const { page } = await openInterface();
  await signIn(page);
  assert.equal(await page.getByRole('navigation', { name: 'Primary' }).isVisible(), true);
  await page.emulateMedia({ media: 'print' });
  for (const name of ['Primary', 'Workspace', 'Support'])
    assert.equal(await page.getByRole('navigation', { name }).isVisible(), false);
  assert.equal(await page.locator('.notification-bell').isVisible(), false);
  assert.equal(await page.getByRole('heading', { name: 'Dashboard' }).isVisible(), true);
  await page.close();
});

test('the tracker runs when its digest matches and is refused when one byte differs; the interface works either way', async () => {
  const changed = Buffer.from(trackerBytes);
  changed[changed.length - 2] ^= 1;
  for (const [bytes, runs] of [
    [trackerBytes, true],
    [changed, false],
  ]) {
    const { page } = await openInterface({ tracker: bytes });
    await page.getByRole('button', { name: 'Sign in' }).waitFor();
    await page.waitForLoadState('load');
    if (runs) {
      await page.waitForFunction(() => window.tallykit?.events?.length >= 1);
      const events = await page.evaluate(() => window.tallykit.events.map((e) => [e.type, e.record.event_id]));
      assert.deepEqual(events, [['desktop_session_started', 'desktop_session_started']]);
    } else {
      assert.equal(await page.evaluate(() => typeof window.tallykit), 'undefined');
    }
    await signIn(page);
    if (runs) {
      const types = await page.evaluate(() => window.tallykit.events.map((e) => e.type));
      assert.deepEqual(types, ['desktop_session_started', 'desktop_authenticated']);
    }
    await page.close();
  }
});

test('an outside link goes to the default browser and an in-app link navigates', async () => {
  const { page, fake } = await openInterface();
  await signIn(page);
  await page.evaluate(() => {
    const main = document.querySelector('.workspace');
    main.insertAdjacentHTML(
      'beforeend',
      '<a id="out" href="https://example.com/pricing">out</a> <a id="in" href="/companies?archived=true">in</a>',
    );
  });
  await page.click('#out');
  assert.deepEqual(fake.state.opened, ['https://example.com/pricing']);
  await page.click('#in');
  await page.getByRole('heading', { name: 'Companies' }).waitFor();
  assert.match(page.url(), /\/$/);
  await page.close();
});
