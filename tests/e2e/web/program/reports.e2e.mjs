// The real program (a test build) with the reports screen: "Export CSV" saves the report's CSV
// under ~/Downloads, and "Print" reaches the program's print handling.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { runInPage } from '../../desktop/webdriver.mjs';
import { startProgram } from './program_session.mjs';

let run;

before(async () => {
  run = await startProgram({ serviceArgs: ['--seed', 'demo'] });
  await run.signIn();
  await run.navigate('/reports');
  await run.waitFor(() => run.buttonNamed('Export CSV'), 'the reports screen with a report');
});

after(async () => {
  await run?.stop();
});

test('"Export CSV" saves the report under ~/Downloads with its name', async () => {
  assert.ok(await run.clickButton('Export CSV'));
  const file = join(run.downloadsFolder(), 'quorvane-report.csv');
  await run.waitFor(() => Promise.resolve(existsSync(file) && readFileSync(file, 'utf8').length > 0), 'the saved CSV');
  assert.match(readFileSync(file, 'utf8'), /^section,date,company,address,detail\n/);
  const exported = (await run.service.log()).filter((entry) => entry.path === '/v1/reports').at(-1);
  assert.match(exported.query, /^\?offsetMinutes=-?\d+&preset=7&format=csv$/);
});

test('"Print" reaches the program', async () => {
  const count = () => runInPage(run.session, `return await window.__QUORVANE__.invoke('automation|print_requests');`);
  const before = await count();
  assert.ok(await run.clickButton('Print'));
  await run.waitFor(async () => (await count()) === before + 1, 'the print request in the program');
});
