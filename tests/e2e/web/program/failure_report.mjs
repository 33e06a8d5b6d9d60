// What a failed real-program test prints beside its own error, so that a failure seen once still
// has something to go on: the last lines the program and its driver printed, which of the
// processes the driver started still run and what the kernel said of any it killed, the browser
// stand-in's log with curl's trace, the fake service's last requests with their answers, and how
// busy the machine was. Nothing is printed for a test that passed.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { afterEach } from 'node:test';

const linesShown = 80;
const requestsShown = 25;
// The service may be what hangs: the report does not wait on it for long.
const serviceWaitMs = 5000;

// Filled in by startProgram as it starts each part: service, programOutput, browserTrace, driver.
const sources = {};
export function reportOnFailure(parts) {
  Object.assign(sources, parts);
}

const clock = (ms) => new Date(ms).toISOString().slice(11, 23);

function lastLines(file) {
  if (!file || !existsSync(file)) return '(none)';
  const lines = readFileSync(file, 'utf8').split('\n');
  if (lines.at(-1) === '') lines.pop();
  if (lines.length === 0) return '(empty)';
  const left = lines.length > linesShown ? `(${lines.length - linesShown} earlier lines left out)\n` : '';
  return left + lines.slice(-linesShown).join('\n');
}

async function lastRequests(service) {
  if (!service) return '(not started)';
  let bound;
  const late = new Promise((_, reject) => {
    bound = setTimeout(() => reject(new Error(`no answer in ${serviceWaitMs / 1000} s`)), serviceWaitMs);
  });
  try {
    const log = await Promise.race([service.log(), late]);
    if (log.length === 0) return '(no requests)';
    return log
      .slice(-requestsShown)
      .map((entry) => `${clock(entry.at)} ${entry.method} ${entry.path}${entry.query} -> ${entry.status ?? 'no answer yet'}`)
      .join('\n');
  } catch (failure) {
    return `(the service's log could not be read: ${failure.message})`;
  } finally {
    clearTimeout(bound);
  }
}

// The driver and every process under it (the program, its web and network processes), as ps
// shows them now: a program that crashed or was killed is missing here.
function processesUnder(driver) {
  if (!driver) return '(not started)';
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,stat=,rss=,args='], { encoding: 'utf8' })
    .split('\n')
    .map((line) => /^\s*(\d+)\s+(\d+)\s+(.*)$/.exec(line))
    .filter(Boolean)
    .map(([, pid, ppid, rest]) => ({ pid: Number(pid), ppid: Number(ppid), rest }));
  const shown = [];
  const visit = (pid) => {
    const row = rows.find((candidate) => candidate.pid === pid);
    if (!row) return;
    shown.push(`${pid} ${row.rest.slice(0, 200)}`);
    for (const child of rows.filter((candidate) => candidate.ppid === pid)) visit(child.pid);
  };
  visit(driver.child.pid);
  if (shown.length === 0) return `(the driver, pid ${driver.child.pid}, is no longer running)`;
  return ['pid stat rss-KiB command', ...shown].join('\n');
}

// Seconds since boot, as the kernel's log counts them.
const uptime = () => Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
const fileStarted = uptime();

// What the kernel said, since this file started, of processes it killed or that crashed (where
// this user may read its log): a program or web process gone without a word of its own shows here.
function kernelReports() {
  let log;
  try {
    log = execFileSync('dmesg', [], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return "(the kernel's log cannot be read here)";
  }
  const lines = log
    .split('\n')
    .filter((line) => Number(/^\[\s*([\d.]+)\]/.exec(line)?.[1]) >= fileStarted)
    .filter((line) => /Out of memory|Killed process|oom-kill|segfault|traps:|general protection/.test(line));
  return lines.length === 0 ? '(none)' : lines.slice(-10).join('\n');
}

function machine() {
  const available = /^MemAvailable:\s+(\d+)/m.exec(readFileSync('/proc/meminfo', 'utf8'));
  const gib = available ? (Number(available[1]) / 1048576).toFixed(1) : '?';
  return `load ${loadavg()[0].toFixed(1)} on this machine, ${gib} GiB of memory available`;
}

// A part that cannot be gathered says why; the report goes on with the others.
function safely(gather) {
  try {
    return gather();
  } catch (failure) {
    return `(could not be gathered: ${failure.message})`;
  }
}

// A failed before hook fails every test after it with the same cause: reported once.
const reported = new WeakSet();

afterEach(async (t) => {
  if (t.passed) return;
  const cause = t.error?.cause ?? t.error;
  if (cause && typeof cause === 'object') {
    if (reported.has(cause)) return;
    reported.add(cause);
  }
  const sections = [
    `---- failed at ${clock(Date.now())}: ${t.name} (${safely(machine)})`,
    `---- what the program and its driver printed (last ${linesShown} lines)`,
    safely(() => lastLines(sources.programOutput)),
    `---- the driver and the processes under it now`,
    safely(() => processesUnder(sources.driver)),
    "---- the kernel's reports of processes killed or crashed since this file started",
    safely(kernelReports),
    `---- the browser stand-in: the addresses it was handed and curl's trace (last ${linesShown} lines)`,
    safely(() => lastLines(sources.browserTrace)),
    `---- the fake service's last ${requestsShown} requests`,
    await lastRequests(sources.service),
    '---- end of the failure report',
  ];
  console.log(sections.join('\n'));
});

// A passing run's output leaves the program's out; a sanitizer's report in it is shown all the
// same, once the program has ended.
export function printSanitizerReport() {
  const file = sources.programOutput;
  if (!file || !existsSync(file)) return;
  const lines = readFileSync(file, 'utf8').split('\n');
  const first = lines.findIndex((line) => /Sanitizer|runtime error:/.test(line));
  if (first >= 0) console.log(['---- a sanitizer reported in the program', ...lines.slice(first, first + 200)].join('\n'));
}
