// The real program under Xvfb: closing the window only hides it while background running is on,
// the quit item ends the program with exit code 0, and turning background running off while the
// window is hidden ends it too. QUORVANE_PROGRAM names a test build of the program,
// QUORVANE_X11_TOOL the helper that closes windows as a window manager would.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Session, startDriver } from '../desktop/webdriver.mjs';

const program = process.env.QUORVANE_PROGRAM;
const tool = process.env.QUORVANE_X11_TOOL;
const title = 'Quorvane';
let driver;

before(async () => {
  assert.ok(program && tool, 'QUORVANE_PROGRAM and QUORVANE_X11_TOOL must be set');
  driver = await startDriver();
});

after(() => driver?.child.kill());

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Generous: the suite runs beside other builds on a shared machine.
async function waitFor(check, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await Promise.resolve().then(check).catch(() => false)) return;
    if (Date.now() > end) throw new Error(`timed out waiting: ${what}`);
    await sleep(100);
  }
}

function windowState() {
  return execFileSync(tool, ['state', title], { encoding: 'utf8' }).trim();
}

// Each run gets its own home (state files, web caches) and a wrapper that records how the
// program ended; the driver starts the wrapper in place of the program.
function prepareRun() {
  const dir = mkdtempSync(join(tmpdir(), 'quorvane-quitting-'));
  const exitFile = join(dir, 'exit-status');
  const wrapper = join(dir, 'run-program');
  // Leak reports of GTK's caches would change the exit status that this test is about.
  const pidFile = join(dir, 'pid');
  writeFileSync(
    wrapper,
    `#!/bin/sh
export HOME='${dir}'
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0"
'${program}' "$@" &
echo $! > '${pidFile}'
wait $!
echo $? > '${exitFile}.tmp' && mv '${exitFile}.tmp' '${exitFile}'
`,
    { mode: 0o755 },
  );
  return {
    dir,
    wrapper,
    exitStatus: () => (existsSync(exitFile) ? readFileSync(exitFile, 'utf8').trim() : null),
    // The driver ends the wrapper, not the program behind it: a program still running is ended
    // here, so nothing outlives the test.
    async end() {
      if (!existsSync(pidFile)) return;
      const pid = Number(readFileSync(pidFile, 'utf8'));
      const alive = () => {
        try {
          process.kill(pid, 0);
          return true;
        } catch {
          return false;
        }
      };
      if (alive()) process.kill(pid, 'SIGKILL');
      await waitFor(() => !alive(), 'the program to be gone', 30000);
    },
  };
}

// Runs `body` with a fresh program; the session ends afterwards whatever happened, so that a
// failed case does not hold the driver's only session.
async function withProgram(body) {
  const run = prepareRun();
  const session = await Session.create(driver.base, run.wrapper, ['--automation']);
  try {
    await session.setTimeouts({ pageLoad: 3000, script: 60000 });
    await waitFor(() => session.execute('return document.readyState === "complete" && !!window.__QUORVANE__'),
      'the page and its bridge');
    await waitFor(() => windowState() === 'viewable', 'the window on screen');
    await body({ run, session });
  } finally {
    await session.close().catch(() => {});
    await run.end();
  }
}

async function desktopConfig(session) {
  return session.executeAsync(`const done = arguments[arguments.length - 1];
    window.__QUORVANE__.invoke('desktop_config').then(done, (e) => done({ error: String(e) }));`);
}

test('closing hides the window; turning background running off while hidden quits with 0', () => withProgram(async ({ run, session }) => {
  assert.equal((await desktopConfig(session)).backgroundRunning, true);

  execFileSync(tool, ['close', title]);
  await waitFor(() => windowState() === 'unmapped', 'the window hidden');
  await sleep(500);
  assert.equal(run.exitStatus(), null, 'the program must keep running in the background');
  // The hidden page still answers.
  assert.equal((await desktopConfig(session)).backgroundRunning, true);

  // The answer may not come back: the program ends while answering.
  await session
    .execute(`window.__QUORVANE__.invoke('set_background_running', { enabled: false }); return true;`)
    .catch(() => {});
  await waitFor(() => run.exitStatus() !== null, 'the program to end');
  assert.equal(run.exitStatus(), '0');
  assert.equal(readFileSync(join(run.dir, 'Library/Application Support/io.quorvane.app/background-running'), 'utf8'),
    'disabled\n');
}));

test('the quit item (Ctrl+Q) ends the program with 0 although background running is on', () => withProgram(async ({ run }) => {
  const id = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' })
    .trim().split('\n')[0];
  execFileSync('xdotool', ['windowfocus', '--sync', id]);
  execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+q']);
  await waitFor(() => run.exitStatus() !== null, 'the program to end');
  assert.equal(run.exitStatus(), '0');
}));

test('with background running off, closing the window ends the program', () => withProgram(async ({ run, session }) => {
  await session.executeAsync(`const done = arguments[arguments.length - 1];
    window.__QUORVANE__.invoke('set_background_running', { enabled: false }).then(done, done);`);
  assert.equal(run.exitStatus(), null, 'turning it off while shown keeps the program');
  execFileSync(tool, ['close', title]);
  await waitFor(() => run.exitStatus() !== null, 'the program to end');
  assert.equal(run.exitStatus(), '0');
}));

test('starting the program again while it runs hidden brings its window back', () => withProgram(async ({ run }) => {
  execFileSync(tool, ['close', title]);
  await waitFor(() => windowState() === 'unmapped', 'the window hidden');
  // The second start hands over to the running program and ends.
  const second = prepareRun();
  const child = spawn(second.wrapper, [], { stdio: 'ignore' });
  try {
    await waitFor(() => windowState() === 'viewable', 'the window back on screen');
    await waitFor(() => second.exitStatus() !== null, 'the second start to end');
    assert.equal(run.exitStatus(), null);
  } finally {
    await second.end();
    child.unref();
  }
}));
