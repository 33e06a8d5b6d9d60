import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useInterfaceSuite } from './interface_suite.mjs';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

async function openCompany(name) {
  const opened = await suite.openSignedIn();
  const { page } = opened;
  await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: 'Companies' }).click();
  await page.getByRole('link', { name: new RegExp(`^${name}`) }).click();
  return opened;
}

const toggleName = (host) => new RegExp(`^▾?\\s*${host.replace(/\./g, '\\.')}`);
const panelOf = (page, host) => page.locator('.website-section', { has: page.getByRole('button', { name: toggleName(host) }) });

test('discover a website, select every page across the pager, and monitor the selection', async () => {
  const { page, problems } = await openCompany('Litware');
  const panel = panelOf(page, 'litware.example');
  await panel.getByRole('button', { name: toggleName('litware.example') }).waitFor();
  await panel.getByText('4 active · 0 paused · 1 archived').waitFor();
  await panel.getByRole('button', { name: 'Discover Pages' }).click();
  await panel.getByRole('button', { name: 'Add monitored pages' }).click();
  const list = panel.locator('.discovered-pages');
  await list.getByText('Page 1 of 3').waitFor();
  await list.getByRole('button', { name: 'Next' }).click();
  await list.getByText('Page 2 of 3').waitFor();
  await list.getByRole('button', { name: 'Select all', exact: true }).click();
  await list.getByText('Page 2 of 3').waitFor();
  const monitorButton = list.getByRole('button', { name: /^Monitor Selected \(\d+\)$/ });
  const label = await monitorButton.textContent();
  const count = Number(/\((\d+)\)/.exec(label)[1]);
  assert.ok(count >= 41, `every available page is selected (${label})`);
  assert.equal(await list.getByRole('checkbox').first().isChecked(), true);
  await monitorButton.click();
  await panel.getByText('No additional pages to monitor.').waitFor();
  const log = await suite.service.log();
  const selection = log.find((e) => e.method === 'POST' && e.path.endsWith('/domains/litware.example/discovery/selections'));
  assert.equal(JSON.parse(selection.body).pages.length, count);
  await panel.getByText(`${4 + count} active · 0 paused · 1 archived`).waitFor();
  assert.deepEqual(problems, []);
  await page.close();
});

test('check a monitored page and see its recent changes load again', async () => {
  await suite.service.control('monitoring/settle-after', { ms: 0 });
  const { page, problems } = await openCompany('Northwind');
  const panel = panelOf(page, 'northwind.example');
  const row = panel.locator('.monitor-item', { has: page.getByText('https://northwind.example/', { exact: true }) });
  await row.getByRole('button', { name: /^Homepage/ }).click();
  await row.locator('.page-history').waitFor();
  const historyLoads = async () =>
    (await suite.service.log()).filter((e) => e.method === 'GET' && e.path.endsWith('/domains/northwind.example/changes')).length;
  const before = await historyLoads();
  assert.ok(before >= 1);
  await row.getByRole('button', { name: 'Check now' }).click();
  await panel.getByRole('status').filter({ hasText: 'Check queued. View monitoring progress' }).waitFor();
  for (let i = 0; i < 100 && (await historyLoads()) <= before; i += 1) await new Promise((r) => setTimeout(r, 100));
  assert.equal(await historyLoads(), before + 1);
  await panel.getByRole('link', { name: 'View monitoring progress' }).click();
  await page.getByRole('heading', { name: 'Monitored Pages' }).waitFor();
  assert.deepEqual(problems, []);
  await page.close();
});
