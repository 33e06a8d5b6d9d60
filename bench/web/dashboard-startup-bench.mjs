// Start-up of the real program (a test build) in one X session against one seeded fake service,
// timed by the program and the page themselves, from the process start:
//   sign-in: a fresh profile, to the sign-in screen painted;
//   dashboard: a restored sign-in (automatic sign-in on), to the dashboard painted with the
//   service's figures.
// Each run signs in, turns automatic sign-in on, starts again for the dashboard, then signs out so
// the next run starts fresh. Prints each run, the medians with their ratio (goal: at most 1.25)
// and the median moment of every step of both starts (the waterfall).
// Run through bench/dashboard-startup.sh.
import assert from 'node:assert/strict';
import { startFakeService } from '../../tests/e2e/web/harness.mjs';
import { startProgram } from '../../tests/e2e/web/program/program_session.mjs';

const runs = Number(process.env.RUNS || 9);
const service = await startFakeService(['--seed', 'demo']);

// Every step of this start, native and page, in milliseconds since the process began, once the
// page has marked `finalStep`.
async function waterfall(run, finalStep) {
  const read = `const done = arguments[arguments.length - 1];
    const marks = window.__quorvaneStartupMarks || [];
    if (!marks.some(([step]) => step === ${JSON.stringify(finalStep)})) return done(null);
    window.__QUORVANE__.invoke('automation|startup_trace').then(
      (native) => done({ native, page: marks.slice() }),
      (failure) => done({ failure: String(failure) }),
    );`;
  const trace = await run.waitFor(() => run.session.executeAsync(read), `the mark "${finalStep}"`, 120000);
  assert.ok(!trace.failure, trace.failure);
  const steps = new Map(trace.native.marks.map(([step, ms]) => [step, ms]));
  for (const [step, epochMs] of trace.page) steps.set(`page: ${step}`, epochMs - trace.native.originEpochMs);
  return steps;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function printWaterfall(title, all) {
  const byStep = new Map();
  for (const steps of all) for (const [step, ms] of steps) byStep.set(step, [...(byStep.get(step) ?? []), ms]);
  console.log(`${title} (median ms since the process began; runs that had the step):`);
  const rows = [...byStep].map(([step, values]) => [step, median(values), values.length]);
  for (const [step, ms, count] of rows.sort((a, b) => a[1] - b[1]))
    console.log(`  ${ms.toFixed(0).padStart(6)}  ${step}${count === all.length ? '' : ` (${count} runs)`}`);
}

const signInStarts = [];
const dashboardStarts = [];
try {
  for (let index = 0; index < runs; index += 1) {
    const fresh = await startProgram({ service });
    signInStarts.push(await waterfall(fresh, 'sign-in screen painted'));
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
    dashboardStarts.push(await waterfall(restored, 'dashboard figures painted'));
    assert.ok(await restored.execute(`return document.querySelectorAll('.metric-card .metric-value').length === 4;`));
    await restored.navigate('/settings?tab=account');
    await restored.waitFor(() => restored.clickButton('Sign out'), 'the sign-out button');
    await restored.waitFor(() => restored.buttonNamed('Sign in'), 'the sign-in screen after sign-out');
    await restored.stop();
    const signIn = signInStarts.at(-1).get('page: sign-in screen painted');
    const dashboard = dashboardStarts.at(-1).get('page: dashboard figures painted');
    console.log(`run ${index + 1}: sign-in screen ${signIn.toFixed(0)} ms, dashboard ${dashboard.toFixed(0)} ms`);
  }
} finally {
  await service.close();
}
assert.equal(signInStarts.length, runs);
printWaterfall('fresh start to the sign-in screen', signInStarts);
printWaterfall('restored start to the dashboard', dashboardStarts);
const signIn = median(signInStarts.map((steps) => steps.get('page: sign-in screen painted')));
const dashboard = median(dashboardStarts.map((steps) => steps.get('page: dashboard figures painted')));
console.log(
  `median of ${runs}: start to sign-in screen painted (fresh profile) ${signIn.toFixed(0)} ms; ` +
    `start to dashboard painted with data (restored sign-in) ${dashboard.toFixed(0)} ms; ` +
    `ratio ${(dashboard / signIn).toFixed(2)} (goal <= 1.25)`,
);
