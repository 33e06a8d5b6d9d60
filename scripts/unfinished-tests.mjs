// A node:test reporter to run beside spec. When a file runs out of time it names the tests that
// were still running (spec names only the file when the runner stops the whole file), and it
// fails a run in which no test ran: a filter or a file that selects nothing is no pass.
import { resolve } from 'node:path';

// The runner reports each file as a test at nesting 0, named by its path as given.
const isFile = (data) => data.nesting === 0 && data.file !== undefined && resolve(data.name) === data.file;

export default async function* unfinishedTests(source) {
  const running = new Map(); // file -> the names of the tests under way, outermost first
  let ran = 0;
  for await (const { type, data } of source) {
    if (type === 'test:dequeue' && !isFile(data)) {
      const path = running.get(data.file) ?? [];
      path.length = data.nesting;
      path.push(data.name);
      running.set(data.file, path);
    } else if (type === 'test:complete' && !isFile(data)) {
      const path = running.get(data.file);
      if (path?.[data.nesting] === data.name) path.length = data.nesting;
    } else if (type === 'test:pass' || type === 'test:fail') {
      if (!isFile(data) && data.details?.type !== 'suite' && !data.skip && !data.todo) ran++;
      if (type === 'test:fail' && data.details?.error?.failureType === 'testTimeoutFailure') {
        const under = running.get(data.file) ?? [];
        const path = isFile(data) ? under : [...under.slice(0, data.nesting), data.name];
        const where = path.length > 0 ? path.join(' > ') : 'no test was running (a hook or the file itself was)';
        yield `timed out: ${data.file}: ${where}\n`;
      }
    }
  }
  if (ran === 0) {
    yield 'no test ran\n';
    process.exitCode = 1;
  }
}
