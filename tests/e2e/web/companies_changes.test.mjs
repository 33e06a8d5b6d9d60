// Companies, their changes and a change's detail in Chromium against the fake service: a user
// adds a company and a website, opens the company's changes and a change, looks at a screenshot
// and exports the workspace's changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { eventually } from './harness.mjs';
import { screenshots, useInterfaceSuite } from './interface_suite.mjs';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

test('add a company and a website, open a change, zoom its screenshot, export the changes', async () => {
  const { page, fake, problems } = await suite.openSignedIn();
  const workspace = page.locator('.workspace');
  await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: 'Companies' }).click();

  await workspace.getByRole('heading', { name: 'Companies' }).waitFor();
  await workspace.getByRole('link', { name: /Northwind/ }).waitFor();
  await workspace.getByRole('button', { name: 'Add Company' }).click();
  await workspace.getByRole('textbox', { name: 'Name' }).fill('  Globex  ');
  await workspace.getByRole('button', { name: 'Add Company' }).click();
  const created = workspace.getByRole('link', { name: /Globex/ });
  await created.waitFor();
  assert.equal(await workspace.locator('.company-list li').first().locator('strong').textContent(), 'Globex');

  await created.click();
  await workspace.getByRole('heading', { name: 'Globex', level: 1 }).waitFor();
  await workspace.getByText('No websites are associated yet.').waitFor();
  await workspace.getByRole('button', { name: 'Add Website' }).click();
  await workspace.getByRole('textbox', { name: 'Website' }).fill(' https://www.globex.example/about ');
  await workspace.getByRole('button', { name: 'Add Website' }).click();
  await workspace.locator('.website-list').getByText('globex.example').waitFor();

  // A change on the new company's page, as the service would retain it after two captures.
  await suite.service.control('changes/add', { companyName: 'Globex', url: 'https://globex.example/about', facets: ['text', 'http_status'],
    events: [{ importance: 'critical', title: 'Price raised' }] });
  await workspace.getByRole('button', { name: 'Changes', exact: true }).click();
  await workspace.getByText('Retained differences for pages this company monitors.').waitFor();
  const row = workspace.locator('.change-row');
  await row.first().waitFor();
  assert.equal(await row.count(), 1);
  assert.match(await row.textContent(), /Globex.*globex\.example\/about.*Text changed · HTTP 200 → 301/);

  await row.click();
  await workspace.getByRole('heading', { name: 'Change', level: 1 }).waitFor();
  const diff = workspace.getByRole('region', { name: 'Stored text diff' });
  await diff.locator('.diff-remove').first().waitFor();
  assert.ok((await diff.locator('.diff-add').count()) > 0);
  const shots = workspace.getByRole('region', { name: 'Before and after screenshots' });
  const afterShot = shots.getByRole('img', { name: 'After screenshot of https://globex.example/about' });
  await afterShot.waitFor();
  await eventually(() => afterShot.evaluate((img) => img.complete && img.naturalWidth > 0), 'the after screenshot to decode');
  await workspace.getByText('Price raised').waitFor();

  // The viewer: opened from the after observation's evidence, zoomed, closed with Escape.
  const evidence = workspace.getByRole('region', { name: 'Download evidence' });
  await evidence.getByRole('button', { name: 'Screenshot' }).nth(1).click();
  const viewer = page.getByRole('dialog', { name: 'https://globex.example/about' });
  await viewer.waitFor();
  const image = viewer.getByRole('img', { name: 'Screenshot of https://globex.example/about' });
  await image.waitFor();
  const stageWidth = await viewer.locator('.viewer-stage').evaluate((stage) => stage.clientWidth);
  const widthAt = () => image.evaluate((img) => img.getBoundingClientRect().width);
  const before = await widthAt();
  await viewer.getByRole('button', { name: 'Zoom in' }).click();
  await viewer.getByRole('button', { name: 'Zoom in' }).click();
  await eventually(async () => (await widthAt()) > before * 1.9, 'the image to be drawn at twice its width');
  assert.ok(before <= stageWidth);
  await page.screenshot({ path: join(screenshots, 'screenshot-viewer.png') });
  await page.keyboard.press('Escape');
  await viewer.waitFor({ state: 'detached' });

  // Export of the workspace's changes.
  await workspace.getByRole('button', { name: 'Changes', exact: true }).click();
  await workspace.getByRole('heading', { name: 'Changes', level: 1 }).waitFor();
  await workspace.locator('.change-row').first().waitFor();
  await workspace.getByRole('button', { name: 'Export CSV' }).click();
  const saved = await eventually(() => fake.state.saved.find((file) => file.filename === 'quorvane-changes.csv'), 'the CSV export');
  const csv = Buffer.from(saved.bodyBase64, 'base64').toString('utf8');
  assert.match(csv.split('\r\n')[0], /^id,createdAt,companies/);
  assert.match(csv, /Globex/);
  const log = await suite.service.log();
  assert.ok(log.some((entry) => entry.path === '/v1/changes/export' && entry.query === '?format=csv&limit=100'));
  assert.deepEqual(problems, []);
  await page.close();
});

test('a change whose screenshot the service refuses still shows its diff, evidence and analysis', async () => {
  const { change } = await suite.service.control('changes/add', { interpretation: 'current', events: [] });
  await suite.service.control('fail', { method: 'GET', path: `/v1/observations/${change.before.id}/artifacts/screenshot`, status: 404, body: { error: 'gone', message: 'Gone.' } });
  const { page, problems } = await suite.openSignedIn();
  const workspace = page.locator('.workspace');
  await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: 'Changes' }).click();
  // The newest change is the one just added.
  await workspace.locator('.change-row').first().click();
  await workspace.getByRole('heading', { name: 'Change', level: 1 }).waitFor();
  assert.equal(await workspace.locator('.detail-address').textContent(), change.canonicalUrl);
  await workspace.getByText('The screenshot could not be loaded.').waitFor();
  await workspace.getByRole('img', { name: /^After screenshot of / }).waitFor();
  await workspace.getByRole('region', { name: 'Stored text diff' }).waitFor();
  await workspace.getByText('This change has no product interpretation.').waitFor();
  assert.equal(await workspace.getByRole('region', { name: 'Download evidence' }).getByRole('button', { name: 'Evidence package' }).count(), 2);
  assert.deepEqual(problems, []);
  await page.close();
});
