// Start-up of the real program (a test build) in one X session against one seeded fake service,
// measured from the program's launch (the WebDriver session request) to the screen painted:
//   sign-in: a fresh profile, to the sign-in screen;
//   dashboard: a restored sign-in (automatic sign-in on), to the dashboard drawn with the
//   service's figures.
// Each run signs in, turns automatic sign-in on, starts again for the dashboard, then signs out so
// the next run starts fresh. Prints each run and the medians with their ratio (goal: at most 1.25).
// Run through bench/dashboard-startup.sh.
import assert from 'node:assert/strict';
import { startFakeService } from '../../tests/e2e/web/harness.mjs';
import { startProgram } from '../../tests/e2e/web/program/program_session.mjs';

const runs = Number(process.env.RUNS || 5);
const service = await startFakeService(['--seed', 'demo']);

async function paintedAfter(run, check, what) {
  await run.waitFor(check, what, 120000);
  await run.session.executeAsync('requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()));');
  return Date.now() - run.startedAt;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const signIn = [];
const dashboard = [];
try {
  for (let index = 0; index < runs; index += 1) {
    const fresh = await startProgram({ service });
    signIn.push(await paintedAfter(fresh, () => fresh.buttonNamed('Sign in'), 'the sign-in screen'));
    await fresh.signIn();
    await fresh.navigate('/settings?tab=account');
    await fresh.waitFor(
      () =>
        fresh.execute(`const box = [...document.querySelectorAll('input[type="checkbox"]')].find((b) => !b.classList.contains('switch'));
          if (!box || box.disabled) return false; if (!box.checked) box.click(); return box.checked;`),
      'automatic sign-in on',
    );
    // The setting is written by the native side: wait for the note that follows it.
    await fresh.waitFor(() => fresh.execute(`return !!document.querySelector('.checkbox-note');`), 'the saved setting');
    await fresh.stop();

    const restored = await startProgram({ service });
    dashboard.push(
      await paintedAfter(
        restored,
        () => restored.execute(`return document.querySelectorAll('.metric-card .metric-value').length === 4;`),
        'the dashboard with the service figures',
      ),
    );
    await restored.navigate('/settings?tab=account');
    await restored.waitFor(() => restored.clickButton('Sign out'), 'the sign-out button');
    await restored.waitFor(() => restored.buttonNamed('Sign in'), 'the sign-in screen after sign-out');
    await restored.stop();
    console.log(`run ${index + 1}: sign-in screen ${signIn.at(-1)} ms, dashboard ${dashboard.at(-1)} ms`);
  }
} finally {
  await service.close();
}
assert.equal(signIn.length, runs);
const ratio = median(dashboard) / median(signIn);
console.log(
  `median of ${runs}: start to sign-in screen painted (fresh profile) ${median(signIn)} ms; ` +
    `start to dashboard painted with data (restored sign-in) ${median(dashboard)} ms; ratio ${ratio.toFixed(2)} (goal <= 1.25)`,
);
