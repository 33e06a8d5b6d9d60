// A minimal WebDriver client for WebKitWebDriver (no dependencies).
import { execFileSync, spawn } from 'node:child_process';
import { closeSync, openSync } from 'node:fs';
import { createServer } from 'node:net';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A request the driver never answers fails, named, instead of holding the test until its file's
// limit. The longest an answer takes is a new session on a busy machine (the program starting
// under a sanitizer): far below this. A script may take its own limit (setTimeouts) on top.
const requestLimitMs = 120000;

// With `output` (a file), what the driver and the program it starts print goes there instead of
// to this process's own output.
export async function startDriver({ output } = {}) {
  const port = await freePort();
  const printsTo = output === undefined ? 'inherit' : openSync(output, 'a');
  const child = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', printsTo, printsTo] });
  if (output !== undefined) closeSync(printsTo);
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      const reply = await fetch(`${base}/status`, { signal: AbortSignal.timeout(5000) });
      if (reply.ok) return { base, child };
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  child.kill();
  throw new Error('WebKitWebDriver did not start');
}

export class Session {
  static async create(base, binary, args = []) {
    const reply = await request(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } },
      },
    });
    return new Session(base, reply.sessionId);
  }

  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.scriptLimitMs = 30000; // WebDriver's default
  }

  call(method, path, body, limitMs = requestLimitMs) {
    return request(this.base, method, `/session/${this.id}${path}`, body, limitMs);
  }

  title() {
    return this.call('GET', '/title');
  }
  url() {
    return this.call('GET', '/url');
  }
  navigate(url) {
    return this.call('POST', '/url', { url });
  }
  windowHandles() {
    return this.call('GET', '/window/handles');
  }
  async setTimeouts(timeouts) {
    await this.call('POST', '/timeouts', timeouts);
    if (timeouts.script !== undefined) this.scriptLimitMs = timeouts.script;
  }
  execute(script, ...args) {
    return this.call('POST', '/execute/sync', { script, args }, requestLimitMs + this.scriptLimitMs);
  }
  // The script's last argument is the callback that finishes it.
  executeAsync(script, ...args) {
    return this.call('POST', '/execute/async', { script, args }, requestLimitMs + this.scriptLimitMs);
  }
  close() {
    return this.call('DELETE', '');
  }
}

async function request(base, method, path, body, limitMs = requestLimitMs) {
  let data;
  let reply;
  try {
    reply = await fetch(base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(limitMs),
    });
    data = await reply.json();
  } catch (failure) {
    if (failure.name !== 'TimeoutError') throw failure;
    throw new Error(`${method} ${path}: WebKitWebDriver gave no answer in ${limitMs / 1000} s`, { cause: failure });
  }
  if (!reply.ok) {
    const error = new Error(`${method} ${path}: ${data.value?.error}: ${data.value?.message}`);
    error.webdriver = data.value;
    throw error;
  }
  return data.value;
}

// Waits until the program's page has loaded and its bridge is there. The driver makes every
// script wait for a load in progress and fails it with "timeout" after the page-load limit: on a
// busy machine the first load can take longer, so a script is sent only once it is done.
export async function pageReady(session, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  const ready = () => session.execute('return document.readyState === "complete" && !!window.__QUORVANE__');
  while (!(await ready().catch(() => false))) {
    if (Date.now() > end) throw new Error('the page did not load');
    await sleep(100);
  }
}

// Runs `body` (an async function's body) in the page and hands back its result; a rejection in
// the page becomes an Error here.
export async function runInPage(session, body, ...args) {
  const result = await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
    ...args,
  );
  if (!result.ok) throw new Error(result.error);
  return result.value;
}

// The processes `pid` started (the program, for a driver).
export function childProcesses(pid) {
  try {
    return execFileSync('ps', ['-o', 'pid=', '--ppid', String(pid)], { encoding: 'utf8' })
      .split('\n')
      .map((line) => Number(line.trim()))
      .filter((child) => child > 0);
  } catch {
    return [];  // ps finds none
  }
}

const running = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// Gives the process 15 s to end by itself after its session closed, then kills it.
async function endProcess(pid) {
  const end = Date.now() + 15000;
  while (running(pid) && Date.now() < end) await sleep(100);
  if (running(pid)) process.kill(pid, 'SIGKILL');
}

// Ends the session, the driver and the program it started, for certain: a close that fails or
// stalls on a busy machine would leave the program running, holding the test runner's output
// open so the run never ends.
export async function endSession(driver, session) {
  if (!driver) return;
  const programs = childProcesses(driver.child.pid);
  if (session) {
    // The bound on a stalled close is cleared once the close is over: a timer left pending
    // would keep the test file's process alive for its whole length.
    let bound;
    const stalled = new Promise((resolve) => { bound = setTimeout(resolve, 30000); });
    await Promise.race([session.close().catch(() => undefined), stalled]);
    clearTimeout(bound);
  }
  driver.child.kill();
  await Promise.all(programs.map((pid) => endProcess(pid)));
}
