// The real program (a test build) with the company list: switching the filter while the service is
// slow to answer keeps the list on screen until the reply comes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startProgram } from './program_session.mjs';

let run;

before(async () => {
  run = await startProgram({ serviceArgs: ['--seed', 'demo'] });
  await run.signIn();
});

after(async () => {
  await run?.stop();
});

const listed = () => run.execute(`return [...document.querySelectorAll('.company-list strong')].map((name) => name.textContent);`);
const showsLoading = () => run.execute(`return document.body.innerText.includes('Loading companies…');`);
const asked = async (query) =>
  (await run.service.log()).filter((entry) => entry.path === '/v1/companies' && entry.query === query).length;

test('switching the company filter with a slow reply keeps the list on screen', async () => {
  await run.navigate('/companies');
  const active = await run.waitFor(async () => {
    const names = await listed();
    return names.length > 0 && names;
  }, 'the active companies');

  // The archived list does not answer: the page asks for it and keeps the active list meanwhile.
  await run.service.control('fail', { method: 'GET', path: '/v1/companies', hang: true });
  assert.ok(await run.clickButton('Archived'));
  await run.waitFor(async () => (await asked('?archived=true')) === 1, 'the request for the archived list');
  assert.deepEqual(await listed(), active);
  assert.equal(await showsLoading(), false);

  // Back to "Active": its reply brings the same list, never the loading line in between.
  const activeLoads = await asked('');
  assert.ok(await run.clickButton('Active'));
  await run.waitFor(async () => (await asked('')) === activeLoads + 1, 'the request for the active list');
  assert.deepEqual(await listed(), active);
  assert.equal(await showsLoading(), false);
});
