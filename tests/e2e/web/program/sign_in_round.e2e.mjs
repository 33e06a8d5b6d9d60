// The real program (a test build) driven through WebKitWebDriver against the fake service and
// issuer: from a fresh start, sign in through the browser, see the frame and the bell with the
// service's notifications, sign out. Runs inside scripts/session-run (X display, D-Bus session,
// unlocked keyring, fresh HOME); QUORVANE_PROGRAM names the executable.
// From a fresh start: sign in through the browser, see the frame and the bell with the
// service's notifications, sign out.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startProgram } from './program_session.mjs';

let run;
const timings = {};

before(async () => {
  run = await startProgram({
    prepare: (service) =>
      service.control('notifications/add', {
        organization: 'org-a',
        notices: [{ title: 'Pricing page changed' }, { title: 'Plans renamed' }, { title: 'Old news', unread: false }],
      }),
  });
  const { session } = run;
  await run.waitFor(() => run.buttonNamed('Sign in'), 'the sign-in screen');
  // One more frame so that the screen has been painted, not only built.
  await session.executeAsync('requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()));');
  timings.startToSignInMs = Date.now() - run.startedAt;
  timings.pageToSignInMs = Math.round(await session.execute('return performance.now();'));
  timings.firstContentfulPaintMs = await session.execute(
    "const paint = performance.getEntriesByName('first-contentful-paint')[0]; return paint ? Math.round(paint.startTime) : null;",
  );
});

after(async () => {
  await run?.stop();
  if (timings.startToSignInMs !== undefined)
    console.log(
      `start to sign-in screen painted: ${timings.startToSignInMs} ms from the WebDriver session request` +
        ` (first contentful paint ${timings.firstContentfulPaintMs} ms after the page's start;` +
        ` seen painted by ${timings.pageToSignInMs} ms)`,
    );
});

test('fresh start, browser sign-in, frame and bell with the service notifications, sign-out', async () => {
  const { session, service, waitFor, buttonNamed, clickButton } = run;
  assert.equal(await session.title(), 'Quorvane');
  await run.signIn();
  const opened = run.openedAddresses();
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
