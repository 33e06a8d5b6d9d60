// The real program (a test build) driven through WebKitWebDriver against the fake service and
// issuer: from a fresh start, sign in through the browser, see the frame and the bell with the
// service's notifications, sign out. Runs inside scripts/session-run (X display, D-Bus session,
// unlocked keyring, fresh HOME); QUORVANE_PROGRAM names the executable.
import assert from 'node:assert/strict';
import { appendFileSync, chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { Session, startDriver } from '../../desktop/webdriver.mjs';
import { startFakeService } from '../harness.mjs';

const program = process.env.QUORVANE_PROGRAM;
let service;
let driver;
let session;
let browserLog;
const timings = {};

function installBrowserStandIn() {
  const data = process.env.XDG_DATA_HOME;
  const config = process.env.XDG_CONFIG_HOME;
  assert.ok(data && config, 'run inside scripts/session-run');
  mkdirSync(join(data, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  browserLog = join(data, 'browser.log');
  writeFileSync(browserLog, '');
  const script = join(data, 'browser.sh');
  // Follows the issuer's redirect back to the program's loopback listener, like a browser whose
  // user is already signed in at the issuer.
  writeFileSync(script, `#!/bin/sh\necho "$1" >> '${browserLog}'\ncurl -fsS -L --max-redirs 3 -o /dev/null "$1"\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    join(data, 'applications', 'quorvane-e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Browser stand-in\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  appendFileSync(
    join(config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=quorvane-e2e-browser.desktop\nx-scheme-handler/https=quorvane-e2e-browser.desktop\n',
  );
}

async function waitFor(check, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check().catch(() => false);
    if (value) return value;
    if (Date.now() > end) {
      const text = await session.execute('return document.body ? document.body.innerText : "";').catch(() => '');
      throw new Error(`timed out waiting for ${what}; the page shows: ${JSON.stringify(text).slice(0, 300)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const buttonNamed = (name) =>
  session.execute(
    `return [...document.querySelectorAll('button')].some((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === arguments[0] && !b.disabled);`,
    name,
  );
const clickButton = (name) =>
  session.execute(
    `const b = [...document.querySelectorAll('button')].find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === arguments[0]);
     if (!b) return false; b.click(); return true;`,
    name,
  );

before(async () => {
  assert.ok(program, 'QUORVANE_PROGRAM must name the program to drive');
  service = await startFakeService();
  await service.control('notifications/add', {
    organization: 'org-a',
    notices: [{ title: 'Pricing page changed' }, { title: 'Plans renamed' }, { title: 'Old news', unread: false }],
  });
  installBrowserStandIn();
  process.env.QUORVANE_API_BASE_URL = service.address;
  process.env.QUORVANE_OAUTH_ISSUER = service.address;
  process.env.QUORVANE_DESKTOP_OAUTH_CLIENT_ID = 'quorvane-e2e';
  delete process.env.QUORVANE_DESKTOP_CONFIG;
  driver = await startDriver();
  const started = Date.now();
  session = await Session.create(driver.base, program, ['--automation']);
  await session.setTimeouts({ pageLoad: 5000, script: 20000 });
  await waitFor(() => buttonNamed('Sign in'), 'the sign-in screen');
  // One more frame so that the screen has been painted, not only built.
  await session.executeAsync('requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()));');
  timings.startToSignInMs = Date.now() - started;
  timings.pageToSignInMs = Math.round(await session.execute('return performance.now();'));
  timings.firstContentfulPaintMs = await session.execute(
    "const paint = performance.getEntriesByName('first-contentful-paint')[0]; return paint ? Math.round(paint.startTime) : null;",
  );
});

after(async () => {
  await session?.close().catch(() => undefined);
  driver?.child.kill();
  await service?.close();
  if (timings.startToSignInMs !== undefined)
    console.log(
      `start to sign-in screen painted: ${timings.startToSignInMs} ms from the WebDriver session request` +
        ` (first contentful paint ${timings.firstContentfulPaintMs} ms after the page's start;` +
        ` seen painted by ${timings.pageToSignInMs} ms)`,
    );
});

test('fresh start, browser sign-in, frame and bell with the service notifications, sign-out', async () => {
  assert.equal(await session.title(), 'Quorvane');
  assert.ok(await clickButton('Sign in'));
  await waitFor(() => session.execute(`return !!document.querySelector('nav[aria-label="Primary"]');`), 'the frame', 60000);
  const opened = readFileSync(browserLog, 'utf8').trim().split('\n');
  assert.equal(opened.length, 1);
  assert.ok(opened[0].startsWith(`${service.address}/oauth/authorize?`), opened[0]);

  await waitFor(() => buttonNamed('Notifications, 2 unread'), 'the bell with two unread');
  assert.ok(await clickButton('Notifications, 2 unread'));
  const titles = await waitFor(
    () =>
      session.execute(
        `const items = [...document.querySelectorAll('.bell-item-title')].map((e) => e.textContent);
         return items.length === 3 ? items : false;`,
      ),
    'the notifications in the panel',
  );
  assert.deepEqual(titles, ['Pricing page changed', 'Plans renamed', 'Old news']);
  const log = await service.log();
  const list = log.find((entry) => entry.path === '/v1/notifications');
  assert.match(list.headers.authorization ?? '', /^Bearer /);

  assert.ok(await clickButton('Sign out'));
  await waitFor(() => buttonNamed('Sign in'), 'the sign-in screen after sign-out');
  const counters = await service.control('oauth/counters');
  assert.equal(counters.revoke, 1);
});
