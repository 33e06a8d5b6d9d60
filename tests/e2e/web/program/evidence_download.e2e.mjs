// The real program (a test build) with a change's detail: "Evidence package" saves the package
// under ~/Downloads byte for byte as the service sent it (large enough to travel beside the JSON
// answer), and a screenshot opens in the viewer.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startProgram } from './program_session.mjs';

const catalog = createRequire(import.meta.url)('../../../fake_service/demo_catalog.js');
const change = catalog.changes[0];
let run;

before(async () => {
  run = await startProgram({ serviceArgs: ['--seed', 'demo'] });
  await run.signIn();
  await run.navigate(`/changes/${change.id}`);
  await run.waitFor(() => run.buttonNamed('Evidence package'), 'the change with its evidence');
});

after(async () => {
  await run?.stop();
});

test('"Evidence package" saves evidence-<id>.zip equal to the bytes the service sent', async () => {
  await run.service.control('token', { token: 'e2e-probe', organization: 'org-a' });
  const reply = await fetch(`${run.service.address}/v1/observations/${change.beforeObservationId}/package`, {
    headers: { authorization: 'Bearer e2e-probe' },
  });
  const sent = Buffer.from(await reply.arrayBuffer());
  assert.ok(sent.length > 64 * 1024, 'the package is a large reply');

  assert.ok(await run.clickButton('Evidence package'));
  const file = join(run.downloadsFolder(), `evidence-${change.beforeObservationId}.zip`);
  await run.waitFor(() => Promise.resolve(existsSync(file) && statSync(file).size === sent.length), 'the saved package');
  assert.ok(readFileSync(file).equals(sent));
});

test('the screenshot appears in the viewer', async () => {
  assert.ok(await run.clickButton('Screenshot'));
  await run.waitFor(
    () =>
      run.execute(
        `const img = document.querySelector('[role="dialog"] .viewer-stage img');
         return !!img && img.complete && img.naturalWidth > 0 && img.alt === arguments[0];`,
        `Screenshot of ${change.page.url}`,
      ),
    'the screenshot drawn in the viewer',
  );
  assert.ok(await run.clickButton('Close'));
  await run.waitFor(() => run.execute(`return !document.querySelector('[role="dialog"]');`), 'the viewer to close');
});
