// The real program: the desktop card of the notifications tab writes the native preference file
// and shows the permission that the native side reports.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { runInPage } from '../../desktop/webdriver.mjs';
import { startProgram } from './program_session.mjs';

let run;
before(async () => {
  run = await startProgram();
});
after(async () => {
  await run?.stop();
});

const preferenceFile = () =>
  join(process.env.HOME, 'Library', 'Application Support', 'io.quorvane.app', 'native-notifications');

// The desktop card's switches and status line, as the page shows them.
const desktopCard = () =>
  run.execute(`
    const section = [...document.querySelectorAll('section')].find(
      (s) => s.querySelector('h2')?.textContent === 'Desktop notifications');
    if (!section) return null;
    const switches = [...section.querySelectorAll('input[role="switch"]')];
    return {
      changes: switches[0].checked,
      intelligence: switches[1].checked,
      enabled: switches.every((s) => !s.disabled),
      status: section.querySelector('[role="status"]')?.textContent ?? '',
    };`);

const clickSwitch = (index) =>
  run.execute(
    `const section = [...document.querySelectorAll('section')].find(
       (s) => s.querySelector('h2')?.textContent === 'Desktop notifications');
     section.querySelectorAll('input[role="switch"]')[arguments[0]].click(); return true;`,
    index,
  );

const fileOnDisk = () => (existsSync(preferenceFile()) ? JSON.parse(readFileSync(preferenceFile(), 'utf8')) : null);

test('turning a desktop notification kind on and off writes the preference file; the card shows the native permission', async () => {
  await run.signIn();
  await run.navigate('/settings?tab=notifications');
  const first = await run.waitFor(async () => {
    const card = await desktopCard();
    return card?.enabled && card.status ? card : false;
  }, 'the desktop card ready');
  assert.equal(first.changes, false);
  assert.equal(first.intelligence, false);
  assert.equal(fileOnDisk(), null);

  const reported = await runInPage(run.session, `return window.__QUORVANE__.invoke('native_notification_settings');`);
  const statusFor = (permission, anyOn) =>
    permission === 'denied'
      ? "The desktop is blocking notifications for Quorvane. Allow Quorvane in the desktop's notification settings, then turn a choice on again."
      : permission === 'unavailable'
        ? 'Desktop notifications are part of the desktop app.'
        : anyOn
          ? 'Desktop notifications are on for this computer. Quorvane delivers them only while it is running.'
          : 'Desktop notifications are off.';
  assert.equal(first.status, statusFor(reported.permission, false));

  await clickSwitch(0);
  const on = await run.waitFor(async () => {
    const card = await desktopCard();
    return card?.enabled && card.changes && fileOnDisk()?.changes === true ? card : false;
  }, 'changes on, in the card and on disk');
  const written = readFileSync(preferenceFile(), 'utf8');
  assert.deepEqual(JSON.parse(written), { changes: true, intelligence: false, delivered: {} });
  assert.ok(written.startsWith('{\n') && written.endsWith('}'), JSON.stringify(written));
  // Asking turned the choice on: the permission the native side settled on is what the card shows.
  const afterSave = await runInPage(run.session, `return window.__QUORVANE__.invoke('native_notification_settings');`);
  assert.deepEqual([afterSave.changes, afterSave.intelligence], [true, false]);
  assert.equal(on.status, statusFor(afterSave.permission, true));

  await clickSwitch(0);
  const off = await run.waitFor(async () => {
    const card = await desktopCard();
    return card?.enabled && !card.changes && fileOnDisk()?.changes === false ? card : false;
  }, 'changes off, in the card and on disk');
  assert.deepEqual(fileOnDisk(), { changes: false, intelligence: false, delivered: {} });
  assert.equal(off.status, statusFor(afterSave.permission, false));
});
