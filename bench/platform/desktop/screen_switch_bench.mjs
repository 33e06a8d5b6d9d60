// Memory of the real program (a test build) while the user switches back and forth between the
// intelligence feed (50 readings) and the week's report, whose answers weigh tens of KB each,
// against the seeded fake service: resident memory of the program and of its web process after
// a warm-up and after every further 50 switches. Runs inside scripts/session-run.
// usage: QUORVANE_PROGRAM=... node screen_switch_bench.mjs [SWITCHES]
import { readFileSync } from 'node:fs';

import { childProcesses } from '../../../tests/e2e/desktop/webdriver.mjs';
import { startProgram } from '../../../tests/e2e/web/program/program_session.mjs';

const switches = Number(process.argv[2] ?? 200);
const residentMiB = (pid) =>
  Math.round(Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1]) / 1024);
const commandOf = (pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();

const run = await startProgram({ serviceArgs: ['--seed', 'demo'] });
try {
  await run.signIn();
  const [program] = childProcesses(run.driver.child.pid);
  const webProcess = () => childProcesses(program).find((pid) => commandOf(pid).startsWith('WebKitWebProces'));
  const shows = (text) => run.execute('return document.body.innerText.includes(arguments[0]);', text);
  const feedShown = () => shows('Showing the 50 most recent events.');
  const reportShown = () =>
    run.execute(`return document.querySelectorAll('.report-document .report-companies').length > 40;`);

  await run.navigate('/intelligence');
  await run.waitFor(
    () => run.execute(`const s = document.querySelector('select[aria-label="Items per page"]');
      if (!s) return false; s.value = '50'; s.dispatchEvent(new Event('change', { bubbles: true })); return true;`),
    'the feed',
  );
  const answered = async () => (await run.service.log()).filter((entry) => /^\/v1\/(reports|intelligence)/.test(entry.path)).length;
  const started = Date.now();
  const report = (done) => {
    const web = webProcess();
    console.log(`after ${String(done).padStart(3)} switches: program ${residentMiB(program)} MiB, ` +
      `web process ${web ? `${residentMiB(web)} MiB` : 'not found'}`);
  };
  for (let done = 0; done <= switches; done += 1) {
    if (done % 2 === 0) {
      await run.navigate('/intelligence');
      await run.waitFor(feedShown, `the feed (switch ${done})`);
    } else {
      await run.navigate('/reports');
      await run.waitFor(reportShown, `the report (switch ${done})`);
    }
    if (done === 10 || (done > 10 && done % 50 === 0) || done === switches) report(done);
  }
  console.log(`${switches} switches in ${((Date.now() - started) / 1000).toFixed(1)} s, ` +
    `${await answered()} report and feed answers from the service; the program is still running`);
} finally {
  await run.stop();
}
