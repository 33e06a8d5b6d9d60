// Watchlists in Chromium against the fake service: create one, add and remove companies, delete it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { useInterfaceSuite } from './interface_suite.mjs';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

const memberNames = (section) => section.getByRole('listitem').locator('a').allTextContents();

test('create a watchlist, add and remove companies, delete it', async () => {
  const { page, problems } = await suite.openSignedIn();
  await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: 'Watchlists' }).click();
  await page.getByRole('heading', { level: 1, name: 'Watchlists' }).waitFor();
  await page.getByRole('link', { name: /Pricing rivals/ }).waitFor();

  await page.getByRole('button', { name: 'Create Watchlist' }).click();
  await page.getByLabel('Name').fill('  Launch watch  ');
  await page.getByLabel('Description').fill('Companies about to launch.');
  await page.getByRole('button', { name: 'Create' }).click();
  await page.getByRole('heading', { level: 1, name: 'Launch watch' }).waitFor();
  await page.getByText(/^Companies about to launch\. · Updated /).waitFor();

  const section = page.getByRole('region', { name: 'Companies' });
  await section.getByText('No companies in this watchlist yet.').waitFor();
  for (const name of ['Litware', 'Contoso']) {
    await section.getByRole('button', { name: 'Add Company' }).click();
    await section.getByLabel('Company').selectOption({ label: name });
    await section.getByRole('button', { name: 'Add', exact: true }).click();
    await section.getByRole('link', { name }).waitFor();
  }
  assert.deepEqual(await memberNames(section), ['Contoso', 'Litware']);

  await section.getByRole('button', { name: 'Remove Litware' }).click();
  await section.getByRole('link', { name: 'Litware' }).waitFor({ state: 'detached' });
  assert.deepEqual(await memberNames(section), ['Contoso']);

  const [stored] = (await suite.service.control('watchlists/list')).filter((w) => w.name === 'Launch watch');
  assert.deepEqual(stored.members.map((m) => m.name), ['Contoso']);
  assert.equal(stored.description, 'Companies about to launch.');

  await page.getByRole('button', { name: 'Delete', exact: true }).click();
  await page.getByText('Delete this watchlist? The companies stay in this workspace.').waitFor();
  await page.getByRole('button', { name: 'Delete watchlist' }).click();
  await page.getByRole('heading', { level: 1, name: 'Watchlists' }).waitFor();
  await page.getByRole('link', { name: /Pricing rivals/ }).waitFor();
  assert.equal(await page.getByRole('link', { name: /Launch watch/ }).count(), 0);
  assert.ok(!(await suite.service.control('watchlists/list')).some((w) => w.name === 'Launch watch'));

  await page.getByRole('link', { name: 'About watchlists' }).click();
  await page.getByRole('heading', { level: 1, name: 'What Watchlists are' }).waitFor();
  assert.deepEqual(problems, []);
  await page.close();
});
