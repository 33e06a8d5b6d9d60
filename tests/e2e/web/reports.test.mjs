// The reports screen in Chromium against the seeded fake service: periods, company filter, CSV
// export, the print style, and the scheduled-reports panel from creating a schedule to opening a run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { screenshots, useInterfaceSuite } from './interface_suite.mjs';

const suite = useInterfaceSuite({ serviceArgs: ['--seed', 'demo'] });

async function openReports() {
  const opened = await suite.openSignedIn();
  await opened.page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: 'Reports' }).click();
  await opened.page.getByRole('heading', { name: 'Monitoring report' }).waitFor();
  return opened;
}

const reportQueries = async () =>
  (await suite.service.log()).filter((entry) => entry.path === '/v1/reports').map((entry) => entry.query);

async function waitForQuery(pattern) {
  for (const end = Date.now() + 30000; ; ) {
    const last = (await reportQueries()).at(-1) ?? '';
    if (pattern.test(last)) return last;
    if (Date.now() > end) throw new Error(`no report request matching ${pattern}; last was ${last}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('periods, a custom range, the company filter, a capture screenshot and the CSV export', async () => {
  const { page, fake, problems } = await openReports();
  await waitForQuery(/^\?offsetMinutes=-?\d+&preset=7$/);
  const summary = page.getByRole('group', { name: 'Summary' });
  await summary.getByText('Pages monitored').waitFor();
  await page.screenshot({ path: join(screenshots, 'reports.png') });

  const savedNamed = async (pattern) => {
    for (const end = Date.now() + 30000; ; ) {
      const file = fake.state.saved.find((entry) => pattern.test(entry.filename));
      if (file) return file;
      if (Date.now() > end) throw new Error(`nothing saved as ${pattern}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };
  await page.getByRole('button', { name: 'Screenshot' }).first().click();
  const screenshot = await savedNamed(/^geographic-[A-Z]{2}-[0-9a-f-]{36}\.png$/);
  assert.equal(Buffer.from(screenshot.bodyBase64, 'base64').subarray(1, 4).toString(), 'PNG');

  await page.getByRole('button', { name: '90 days' }).click();
  await waitForQuery(/&preset=90$/);
  await page.getByText('All companies · Last 90 days').waitFor();

  await page.getByRole('button', { name: 'Custom' }).click();
  await waitForQuery(/&from=\d{4}-\d{2}-\d{2}&to=\d{4}-\d{2}-\d{2}$/);
  await page.getByLabel('From', { exact: true }).fill('2026-01-10');
  await page.getByLabel('To', { exact: true }).fill('2026-01-01');
  await page.getByText('The start date is after the end date.').waitFor();
  await page.getByLabel('To', { exact: true }).fill('2026-01-31');
  await waitForQuery(/&from=2026-01-10&to=2026-01-31$/);
  await page.getByText('All companies · Jan 10, 2026 – Jan 31, 2026').waitFor();

  await page.getByRole('button', { name: '30 days' }).click();
  await page.getByRole('combobox', { name: 'Company' }).selectOption({ label: 'Contoso' });
  await waitForQuery(/&preset=30&companyId=[0-9a-f-]{36}$/);
  await page.getByText('Contoso · Last 30 days').waitFor();
  const companies = await page.locator('.report-row .report-companies').allTextContents();
  assert.ok(companies.length > 0 && companies.every((name) => name === 'Contoso'), companies.join());

  await page.getByRole('button', { name: 'Export CSV' }).click();
  const csv = await savedNamed(/^quorvane-report\.csv$/);
  assert.match(Buffer.from(csv.bodyBase64, 'base64').toString(), /^section,date,company/);
  assert.match((await reportQueries()).at(-1), /&preset=30&companyId=[0-9a-f-]{36}&format=csv$/);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the printed page is a white document: the page, a panel and secondary text', async () => {
  const { page } = await openReports();
  await page.getByRole('heading', { name: 'Scheduled reports' }).waitFor();
  await page.getByRole('heading', { name: 'Settings' }).count();
  await page.emulateMedia({ media: 'print' });
  const look = await page.evaluate(() => {
    const style = (selector) => {
      const element = document.querySelector(selector);
      const computed = getComputedStyle(element);
      return { color: computed.color, background: computed.backgroundColor, display: computed.display };
    };
    return {
      body: style('body'),
      window: style('.app-window'),
      panel: style('.schedules-panel'),
      document: style('.report-document'),
      headLine: style('.page-head p'),
      note: style('.schedules-head .report-secondary'),
      kicker: style('.report-kicker'),
      header: style('.app-header'),
      sidebar: style('.sidebar'),
      toolbar: style('.report-filters'),
      chart: style('.report-chart-block'),
      dayTable: style('.report-day-table'),
      field: style('.schedule-editor input[type="text"]'),
    };
  });
  const white = 'rgb(255, 255, 255)';
  const ink = 'rgb(20, 32, 43)';
  for (const part of ['body', 'window', 'panel', 'document', 'field']) {
    assert.equal(look[part].background, white, `${part} prints on white`);
  }
  for (const part of ['body', 'panel', 'headLine']) assert.equal(look[part].color, ink, `${part} prints in dark text`);
  assert.equal(look.note.color, 'rgb(61, 76, 92)');
  assert.equal(look.kicker.color, 'rgb(138, 90, 50)');
  for (const part of ['header', 'sidebar', 'toolbar', 'chart']) assert.equal(look[part].display, 'none', `${part} is not printed`);
  assert.equal(look.dayTable.display, 'table');
  await page.screenshot({ path: join(screenshots, 'reports-print.png'), fullPage: true });
  await page.emulateMedia({ media: 'screen' });
  const screenLook = await page.evaluate(() => ({
    field: getComputedStyle(document.querySelector('.report-field select')).backgroundColor,
    dayTable: getComputedStyle(document.querySelector('.report-day-table')).display,
  }));
  assert.notEqual(screenLook.field, 'rgb(255, 255, 255)');
  assert.equal(screenLook.dayTable, 'none');
  await page.close();
});

test('form fields are dark and every control focused by the mouse shows the outline', async () => {
  const { page } = await openReports();
  await page.getByRole('button', { name: 'Custom' }).click();
  const from = page.getByLabel('From', { exact: true });
  await from.click();
  const look = await from.evaluate((input) => {
    const s = getComputedStyle(input);
    return { background: s.backgroundColor, radius: s.borderTopLeftRadius, outline: `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor}` };
  });
  assert.notEqual(look.background, 'rgb(255, 255, 255)');
  assert.notEqual(look.radius, '0px');
  assert.equal(look.outline, 'solid 2px rgb(210, 186, 151)');
  await page.getByRole('button', { name: '30 days' }).click();
  const buttonOutline = await page
    .getByRole('button', { name: '30 days' })
    .evaluate((button) => `${getComputedStyle(button).outlineStyle} ${getComputedStyle(button).outlineWidth}`);
  assert.equal(buttonOutline, 'solid 2px');
  await page.close();
});

test('create, edit, pause and delete a schedule, and open a generated report', async () => {
  const { page, problems } = await openReports();
  const panel = page.locator('.schedules-panel');
  await panel.getByText('Weekly leadership digest').waitFor();

  await panel.getByRole('textbox', { name: 'Name' }).fill('Board pack');
  await panel.getByRole('combobox', { name: 'Frequency' }).selectOption('monthly');
  await panel.getByRole('checkbox', { name: 'Send this report by email' }).check();
  await panel.getByRole('checkbox', { name: 'ops@org-a.example' }).check();
  await panel.getByRole('button', { name: 'Create schedule' }).click();
  await panel.getByRole('status').getByText('Schedule created.').waitFor();
  const row = panel.locator('.schedule-row', { hasText: 'Board pack' });
  await row.getByText('Email on · ops@org-a.example · meaningful changes only').waitFor();

  await row.getByRole('button', { name: 'Edit' }).click();
  await panel.getByRole('heading', { name: 'Edit schedule' }).waitFor();
  await panel.getByRole('textbox', { name: 'Name' }).fill('Board pack (monthly)');
  await panel.getByRole('button', { name: 'Save schedule' }).click();
  await panel.getByText('Schedule updated.').waitFor();
  const edited = panel.locator('.schedule-row', { hasText: 'Board pack (monthly)' });
  await edited.getByText(/^Monthly · .+ · Generating$/).waitFor();

  await edited.getByRole('button', { name: 'Pause' }).click();
  await panel.getByText('Schedule paused.').waitFor();
  await edited.getByText(/ · Generation paused$/).waitFor();
  const log = await suite.service.log();
  const pause = log.filter((entry) => entry.method === 'PATCH').at(-1);
  assert.deepEqual(JSON.parse(pause.body), { enabled: false });

  await edited.getByRole('button', { name: 'Delete' }).click();
  await panel.getByText('Schedule deleted. Generated reports are kept.').waitFor();
  await edited.waitFor({ state: 'detached' });

  const run = panel.locator('.run-list .schedule-row').first();
  await run.getByText('Email: 2 delivered, 1 failed').waitFor();
  await run.getByRole('button', { name: 'Open' }).click();
  const viewer = panel.locator('.run-viewer');
  await viewer.getByRole('heading', { name: 'Monitoring report' }).waitFor();
  await viewer.getByText('Week of Dec 7, 2026 · Completed').waitFor();
  await page.screenshot({ path: join(screenshots, 'reports-schedules.png'), fullPage: true });
  await viewer.getByRole('button', { name: 'Close' }).click();
  await viewer.waitFor({ state: 'detached' });

  // Printing a run prints that run alone: the report above and the lists stay off the paper.
  await page.evaluate(() => {
    window.print = () => void (window.printedScope = document.documentElement.dataset.print);
  });
  await run.getByRole('button', { name: 'Print' }).click();
  await page.waitForFunction(() => window.printedScope === 'run');
  await page.emulateMedia({ media: 'print' });
  const shown = (selector) => page.locator(selector).first().evaluate((element) => element.checkVisibility());
  assert.equal(await shown('.run-viewer .report-document'), true);
  for (const selector of ['.reports-screen > .report-document', '.reports-screen > .page-head', '.schedule-columns', '.schedules-head'])
    assert.equal(await shown(selector), false, `${selector} is not printed with the run`);
  await page.emulateMedia({ media: 'screen' });
  assert.deepEqual(problems, []);
  await page.close();
});

test('a digest link opts out once and opens its run in the same visit', async () => {
  const { page } = await openReports();
  const { schedules, runs } = await suite.service.control('report_schedules/state');
  const path = `/reports?run=${runs[0].id}&digest=unsubscribe&schedule=${schedules[0].id}`;
  await page.evaluate((href) => {
    const link = Object.assign(document.createElement('a'), { href });
    document.body.append(link);
    link.click();
    link.remove();
  }, path);
  const panel = page.locator('.schedules-panel');
  await panel.getByText('You will no longer receive this digest. Change notification emails are unchanged.').waitFor();
  await panel.locator('.run-viewer').getByRole('heading', { name: 'Monitoring report' }).waitFor();
  await panel.locator('.schedule-row', { hasText: schedules[0].name }).getByText(/ · you opted out$/).waitFor();
  await page.getByRole('button', { name: '30 days' }).click();
  await page.getByText('All companies · Last 30 days').waitFor();
  const puts = (await suite.service.log()).filter((entry) => entry.method === 'PUT');
  assert.equal(puts.length, 1);
  assert.deepEqual(JSON.parse(puts[0].body), { optedOut: true });
  assert.deepEqual((await suite.service.control('report_schedules/state')).optOuts, [schedules[0].id]);
  await page.close();
});

// A schedules load that is still out when an action ends never answers here: only a request of
// its own can show what the action did.
const hangNextScheduleLoad = () => suite.service.control('fail', { method: 'GET', path: '/v1/report-schedules', hang: true });

test('the reload after a schedule action is a request of its own', async () => {
  const { page } = await openReports();
  const panel = page.locator('.schedules-panel');
  const weekly = panel.locator('.schedule-row', { hasText: 'Weekly leadership digest' });
  const monthly = panel.locator('.schedule-row', { hasText: 'Northwind monthly' });
  await weekly.getByText(/ · Generating$/).waitFor();
  await hangNextScheduleLoad();
  await weekly.getByRole('button', { name: 'Pause' }).click();
  await panel.getByText('Schedule paused.').waitFor();
  await monthly.getByRole('button', { name: 'Resume' }).click();
  await panel.getByText('Schedule resumed.').waitFor();
  await weekly.getByText(/ · Generation paused$/).waitFor();
  await monthly.getByText(/ · Generating$/).waitFor();
  await page.close();
});

test('a digest link opened while the schedules still load shows the opt-out', async () => {
  const { page } = await suite.openSignedIn();
  await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
  const { schedules } = await suite.service.control('report_schedules/state');
  await hangNextScheduleLoad();
  await page.evaluate((href) => {
    const link = Object.assign(document.createElement('a'), { href });
    document.body.append(link);
    link.click();
    link.remove();
  }, `/reports?digest=unsubscribe&schedule=${schedules[0].id}`);
  const panel = page.locator('.schedules-panel');
  await panel.getByText('You will no longer receive this digest. Change notification emails are unchanged.').waitFor();
  await panel.locator('.schedule-row', { hasText: schedules[0].name }).getByText(/ · you opted out$/).waitFor();
  await page.close();
});
