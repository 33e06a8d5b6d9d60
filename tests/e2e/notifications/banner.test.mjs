// The real program (a test build) with a real notification server (dunst) and keyring, against
// the fake service: a saved sign-in is restored, a new notice becomes a banner, and a click on it
// brings the window back and tells the page to open the change.
// Runs inside scripts/session-run; QUORVANE_PROGRAM names the executable.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { endSession, runInPage, Session, startDriver } from '../desktop/webdriver.mjs';

const program = process.env.QUORVANE_PROGRAM;
const serverScript = fileURLToPath(new URL('../../fake_service/server.js', import.meta.url));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let fake;
let fakeUrl;
let driver;
let session;

async function startFake() {
  const child = spawn('node', [serverScript, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /listening (\S+)/.exec(text);
      if (match) resolve(match[1]);
    });
    child.once('exit', () => reject(new Error('fake service ended')));
  });
  return { child, url };
}

async function control(name, body = {}, method = 'POST') {
  const reply = await fetch(`${fakeUrl}/__control/${name}`, {
    method,
    headers: { 'content-type': 'application/json' },
    body: method === 'POST' ? JSON.stringify(body) : undefined,
  });
  assert.equal(reply.status, 200, `control ${name}`);
  return reply.json();
}

async function requests(path, method = 'GET') {
  const log = await control('log', {}, 'GET');
  return log.filter((entry) => entry.path === path && entry.method === method);
}

// Generous: the suite runs beside other builds on a shared machine.
async function waitFor(what, check, timeoutMs = 90000) {
  if (process.env.QUORVANE_E2E_TRACE) console.error(`waiting for ${what}`);
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

function dunst(...args) {
  return execFileSync('dunstctl', args, { encoding: 'utf8' });
}

function focusedWindowName() {
  return execFileSync('xdotool', ['getwindowfocus', 'getwindowname'], { encoding: 'utf8' }).trim();
}

// Moves the keyboard focus to another X window, so the program's window is not focused and the
// poller shows banners instead of only recording the notices.
async function focusElsewhere() {
  const other = spawn('xmessage', ['-title', 'quorvane-elsewhere', '-geometry', '+900+900', 'elsewhere'],
    { stdio: 'ignore' });
  const id = await waitFor('the other window', async () =>
    execFileSync('xdotool', ['search', '--name', '^quorvane-elsewhere$'], { encoding: 'utf8' })
      .trim().split('\n')[0]);
  execFileSync('xdotool', ['windowfocus', '--sync', id]);
  return other;
}

before(async () => {
  assert.ok(program, 'QUORVANE_PROGRAM must name the program to drive');
  ({ child: fake, url: fakeUrl } = await startFake());
  await control('oauth/grant', { refresh_token: 'saved-refresh-token', organization: 'org-a' });
  // Already there when the program starts: its first poll only records it.
  await control('notifications/add', { notice: { title: 'Old news' } });

  // A saved sign-in whose access token has long expired: the restore must refresh it.
  execFileSync('secret-tool', ['store', '--label=Quorvane', 'xdg:schema', 'io.quorvane.app.GenericPassword',
    'service', 'Quorvane', 'account', 'desktop-oauth'], {
    input: JSON.stringify({ access_token: 'old', refresh_token: 'saved-refresh-token', expires_at_unix: 1 }),
  });
  const data = join(homedir(), 'Library', 'Application Support', 'io.quorvane.app');
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, 'automatic-sign-in'), 'enabled\n');
  writeFileSync(join(data, 'native-notifications'), '{"changes":true,"intelligence":true}');

  process.env.QUORVANE_API_BASE_URL = fakeUrl;
  process.env.QUORVANE_OAUTH_ISSUER = fakeUrl;
  process.env.QUORVANE_DESKTOP_OAUTH_CLIENT_ID = 'quorvane-desktop-test';
  driver = await startDriver();
  session = await Session.create(driver.base, program, ['--automation']);
  await session.setTimeouts({ pageLoad: 5000, script: 90000 });
  await waitFor('the page', async () => (await session.url()).startsWith('quorvane://'));
  await waitFor('the page to load', () => session.execute('return document.readyState === "complete"'));
});

after(async () => {
  await endSession(driver, session);
  fake?.kill();
});

test('a new notice becomes a banner whose click opens the change in the page', async () => {
  const config = await runInPage(session, `
    window.__opened = [];
    await window.__QUORVANE__.listen('native-notification-open', (e) => window.__opened.push(e.payload));
    return await window.__QUORVANE__.invoke('desktop_config');
  `);
  assert.equal(config.signedIn, true, JSON.stringify(config));

  await waitFor('the first poll', async () => (await requests('/v1/notifications')).length > 0);
  const other = await focusElsewhere();
  try {
    const { notices: [notice] } = await control('notifications/add', {
      notice: { kind: 'intelligence', title: 'Hiring  surge', companyName: 'Acme', summary: 'Ten new roles' },
    });
    await waitFor('the banner', async () => Number(dunst('count', 'displayed')) === 1);

    assert.equal(focusedWindowName(), 'quorvane-elsewhere');
    dunst('action', '0');
    const opened = await waitFor('the page event', async () => {
      const events = await session.execute('return window.__opened');
      return events.length ? events : undefined;
    });
    assert.deepEqual(opened, [{ href: `/changes/${notice.changeId}`, notificationId: notice.id }]);

    // The click gave the window the focus back (the window manager may still be moving it).
    await waitFor('the window focused', async () => focusedWindowName() === 'Quorvane');
    // dunst files a banner under its history once the click has closed it.
    const history = await waitFor('the closed banner', async () => {
      const entries = JSON.parse(dunst('history')).data[0];
      return entries.length ? entries : undefined;
    });
    assert.equal(history.length, 1, 'only the new notice was shown');
    assert.equal(history[0].summary.data, 'Hiring surge');
    assert.equal(history[0].body.data, 'Intelligence: Ten new roles');
    assert.equal(history[0].appname.data, 'Quorvane');
  } finally {
    other.kill();
  }
});
