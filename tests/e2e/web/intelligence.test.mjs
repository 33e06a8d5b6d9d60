// The intelligence feed and the week's report in Chromium against the seeded fake service, whose
// answers have a real service's size (tens of KB) and scripts (accents, CJK, emoji): switching
// between the two screens shows every reading and every row with its text intact.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useInterfaceSuite } from './interface_suite.mjs';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

// What the service answers on `path`, read past the interface.
async function served(path) {
  await suite.service.control('token', { token: 'e2e-reader', organization: 'org-a' });
  const reply = await fetch(`${suite.service.address}${path}`, { headers: { authorization: 'Bearer e2e-reader' } });
  const bytes = Buffer.from(await reply.arrayBuffer());
  return { size: bytes.length, body: JSON.parse(bytes.toString('utf8')) };
}

const sorted = (list) => [...list].sort();

test('switching between the feed of 50 readings and the week\'s report keeps every text intact', async () => {
  const feed = await served('/v1/intelligence?limit=50');
  const report = await served(`/v1/reports?offsetMinutes=${new Date().getTimezoneOffset()}&preset=7`);
  // The sizes this test is about: a demo that answers small would hide faults that need real ones.
  assert.ok(feed.size > 30 * 1024 && report.size > 30 * 1024, `feed ${feed.size} bytes, report ${report.size} bytes`);
  assert.equal(feed.body.events.length, 50);

  const { page, problems } = await suite.openSignedIn();
  const nav = (name) => page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name, exact: true });
  await nav('Intelligence').click();
  await page.getByRole('combobox', { name: 'Items per page' }).selectOption('50');
  await page.getByText('Showing the 50 most recent events.').waitFor();

  const expectedTitles = sorted(feed.body.events.map((event) => event.title));
  const names = (companies) => companies.map((company) => company.name).join(', ');
  // Every company line of the report: its changes, its readings and its captures.
  const expectedCompanies = sorted([
    ...report.body.changes.map((change) => names(change.companies)),
    ...report.body.intelligence.map((reading) => names(reading.companies)),
    ...report.body.geographic.filter((capture) => capture.companyName).map((capture) => capture.companyName),
  ]);
  assert.ok(expectedTitles.some((title) => /[\u3040-\u9fff]/.test(title)), 'the feed carries CJK text');
  assert.ok(expectedCompanies.some((name) => /\p{Extended_Pictographic}/u.test(name)), 'the report names a company with an emoji');

  for (let round = 0; round < 4; round += 1) {
    await nav('Intelligence').click();
    await page.getByText('Showing the 50 most recent events.').waitFor();
    assert.deepEqual(sorted(await page.locator('.intelligence-list .reading h2').allTextContents()), expectedTitles);

    await nav('Reports').click();
    await page.getByRole('heading', { name: 'Monitoring report' }).waitFor();
    const rows = page.locator('.reports-screen > .report-document .report-companies');
    await rows.nth(expectedCompanies.length - 1).waitFor();
    assert.deepEqual(sorted(await rows.allTextContents()), expectedCompanies);
  }
  assert.deepEqual(problems, []);
  await page.close();
});
