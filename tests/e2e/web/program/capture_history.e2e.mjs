// The real program (a test build) with the capture history and the monitoring activity: a
// capture's screenshot saved from the history dialog lands under ~/Downloads with its evidence
// name, and an attempt's page link reaches the default browser while a script address does not.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import catalog from '../../../fake_service/demo_catalog.js';
import { startProgram } from './program_session.mjs';

let run;

before(async () => {
  run = await startProgram({ serviceArgs: ['--seed', 'demo'] });
  await run.signIn();
});

after(async () => {
  await run?.stop();
});

// Sets a labelled choice the way a user's pick does.
const choose = (scope, label, value) =>
  run.execute(
    `const label = [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.textContent.trim().startsWith(arguments[1]));
     const select = label && label.querySelector('select');
     if (!select) return false;
     select.value = arguments[2];
     select.dispatchEvent(new Event('change', { bubbles: true }));
     return true;`,
    scope,
    label,
    value,
  );

test('"Screenshot" in the capture history saves the capture\'s image under ~/Downloads', async () => {
  const first = catalog.pages[0];
  const jobId = catalog.uuid('geo-job', 1);
  await run.navigate('/pages');
  await run.waitFor(
    () =>
      run.execute(
        `const row = [...document.querySelectorAll('.monitor-list li')].find((li) => li.textContent.includes(arguments[0]));
         const title = row && row.querySelector('.monitor-title');
         if (!title) return false;
         title.click();
         return true;`,
        first.url,
      ),
    'the monitored page row',
  );
  await run.waitFor(() => run.buttonNamed('Close Capture History'), 'the capture history');
  await run.waitFor(() => choose('.check-history', 'Show', 'geographic'), 'the kind filter');
  await run.waitFor(
    () =>
      run.execute(
        `const row = [...document.querySelectorAll('.check-history .history-row')].find((r) => r.textContent.includes('Prices differ from the baseline.'));
         const button = row && [...row.querySelectorAll('button')].find((b) => b.textContent === 'Screenshot');
         if (!button) return false;
         button.click();
         return true;`,
      ),
    'the geographic capture with evidence',
  );
  await run.waitFor(
    () => run.execute(`return !!document.querySelector('[role="dialog"] img');`),
    'the screenshot in the viewer',
  );
  assert.ok(await run.clickButton('Download'));
  const file = join(run.downloadsFolder(), `geographic-DE-${jobId}.png`);
  await run.waitFor(() => Promise.resolve(existsSync(file) && readFileSync(file).length > 8), 'the saved screenshot');
  assert.deepEqual([...readFileSync(file).subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const fetched = (await run.service.log()).filter((entry) => entry.path === `/v1/geographic-captures/${jobId}/artifacts/screenshot`);
  assert.ok(fetched.length >= 2, 'the viewer fetched the image and the download fetched it again');
  assert.ok(await run.clickButton('Close'));
});

test('an attempt\'s page link opens in the default browser; a script address is no link', async () => {
  await run.service.control('monitoring_history/attempts', {
    attempts: [{ url: 'javascript:alert(document.domain)', trigger: 'manual', errorMessage: 'Scripted address' }],
  });
  await run.navigate('/activity');
  await run.waitFor(
    () => run.execute(`return document.querySelectorAll('.activity-screen .history-row').length === 25;`),
    'the monitoring activity',
  );
  const before = run.openedAddresses().length;
  const scripted = await run.execute(
    `const row = [...document.querySelectorAll('.activity-screen .history-row')].find((r) => r.textContent.includes('Scripted address'));
     if (!row) return null;
     const text = [...row.querySelectorAll('.history-page span')].find((s) => s.textContent === 'javascript:alert(document.domain)');
     text && text.click();
     return { links: row.querySelectorAll('a').length, clicked: !!text };`,
  );
  assert.deepEqual(scripted, { links: 0, clicked: true });
  const link = await run.execute(
    `const a = [...document.querySelectorAll('.activity-screen .history-page a')].find((l) => l.getAttribute('href') === 'https://northwind.example/security');
     if (!a) return null;
     a.click();
     return a.getAttribute('href');`,
  );
  assert.equal(link, 'https://northwind.example/security');
  await run.waitFor(() => Promise.resolve(run.openedAddresses().length > before), 'the address handed to the browser');
  assert.deepEqual(run.openedAddresses().slice(before), ['https://northwind.example/security']);
});
