// What a failed real-program test prints beside its own error, so that a failure seen once still
// has something to go on: the last lines the program and its driver printed, the browser
// stand-in's log with curl's trace, and the fake service's last requests with their answers.
// Nothing is printed for a test that passed.
import { existsSync, readFileSync } from 'node:fs';
import { afterEach } from 'node:test';

const linesShown = 80;
const requestsShown = 25;
// The service may be what hangs: the report does not wait on it for long.
const serviceWaitMs = 5000;

// Filled in by startProgram as it starts each part: service, programOutput, browserTrace.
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
    `---- failed at ${clock(Date.now())}: ${t.name}`,
    `---- what the program and its driver printed (last ${linesShown} lines)`,
    lastLines(sources.programOutput),
    `---- the browser stand-in: the addresses it was handed and curl's trace (last ${linesShown} lines)`,
    lastLines(sources.browserTrace),
    `---- the fake service's last ${requestsShown} requests`,
    await lastRequests(sources.service),
    '---- end of the failure report',
  ];
  console.log(sections.join('\n'));
});
