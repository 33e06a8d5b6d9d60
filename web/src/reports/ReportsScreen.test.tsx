import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { resetClientState } from '../api/client';
import { OrganizationKeyContext } from '../loading/organization-key';
import { afterReplies } from '../test-support/after-replies';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { reportRecord, runRecord, scheduleRecord, uuid } from '../test-support/report-fixtures';
import { ReportsScreen } from './ReportsScreen';
import type { ApiRequest, NativeApiResponse } from '../api/host';
import { noHost } from '../api/host';
import { changeHost } from '../test-support/test-host';

type Answer = (request: ApiRequest, url: URL) => NativeApiResponse | Promise<NativeApiResponse> | undefined;

let requests: ApiRequest[];
let answer: Answer;
let saved: string[];

const defaults = (request: ApiRequest, url: URL): NativeApiResponse => {
  if (url.pathname === '/v1/companies')
    return reply(200, { companies: [{ id: uuid(900), name: 'Northwind', createdAt: 'x', updatedAt: 'x' }] });
  if (url.pathname === '/v1/reports') return reply(200, reportRecord());
  if (url.pathname === '/v1/report-schedules' && request.method === 'GET')
    return reply(200, { schedules: [], canManage: true, digestMembers: [] });
  if (url.pathname === '/v1/report-runs') return reply(200, { runs: [] });
  return reply(404, { error: 'not_found', message: 'No such thing.' });
};

beforeEach(() => {
  requests = installService([
    async (request) => {
      const url = new URL(request.url);
      return (await answer(request, url)) ?? defaults(request, url);
    },
  ]).requests;
  saved = [];
  answer = () => undefined;
  changeHost({ openExternal: async () => undefined, saveDownload: async (name) => void saved.push(name) });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  changeHost({ openExternal: noHost.openExternal, saveDownload: noHost.saveDownload });
});

const reportRequests = () =>
  requests.filter((r) => new URL(r.url).pathname === '/v1/reports').map((r) => new URL(r.url).search);

function renderScreen(search = '', organization = 'org-1', onSearchChange = vi.fn()) {
  const props = { search, onOpenChange: vi.fn(), onSearchChange };
  const view = render(
    <OrganizationKeyContext.Provider value={organization}>
      <ReportsScreen {...props} />
    </OrganizationKeyContext.Provider>,
  );
  // A switch of organization resets the request layer first, as the program does.
  let shownOrganization = organization;
  const rerender = (nextSearch: string, nextOrganization: string) => {
    if (nextOrganization !== shownOrganization) resetClientState();
    shownOrganization = nextOrganization;
    view.rerender(
      <OrganizationKeyContext.Provider value={nextOrganization}>
        <ReportsScreen {...props} search={nextSearch} />
      </OrganizationKeyContext.Provider>,
    );
  };
  return { ...props, rerender };
}

describe('the report', () => {
  test('loads the 7-day report, lays it out, and reloads on a preset and a company', async () => {
    renderScreen();
    await screen.findByRole('heading', { name: 'Monitoring report' });
    expect(reportRequests()[0]).toMatch(/^\?offsetMinutes=-?\d+&preset=7$/);
    expect(screen.getByText('1,234')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Checks and changes by day' })).toBeInTheDocument();
    const get = requests.find((r) => r.url.includes('/v1/reports'))!;
    expect(get.headers).toContainEqual(['accept', 'application/json']);

    fireEvent.click(screen.getByRole('button', { name: '30 days' }));
    await waitFor(() => expect(reportRequests().at(-1)).toMatch(/&preset=30$/));
    expect(screen.getByRole('button', { name: '30 days' })).toHaveAttribute('aria-pressed', 'true');
    await screen.findByRole('option', { name: 'Northwind' });
    fireEvent.change(screen.getByRole('combobox', { name: 'Company' }), { target: { value: uuid(900) } });
    await waitFor(() => expect(reportRequests().at(-1)).toMatch(new RegExp(`&preset=30&companyId=${uuid(900)}$`)));
  });

  test('the default custom range is the last seven local days, west of UTC', async () => {
    const zone = process.env.TZ;
    process.env.TZ = 'America/Los_Angeles';
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-05T06:30:00Z')); // 22:30 on March 4 in Los Angeles
    try {
      renderScreen();
      fireEvent.click(screen.getByRole('button', { name: 'Custom' }));
      await waitFor(() => expect(reportRequests().at(-1)).toBe('?offsetMinutes=480&from=2026-02-26&to=2026-03-04'));
      expect(screen.getByLabelText('From')).toHaveValue('2026-02-26');
    } finally {
      process.env.TZ = zone;
    }
  });

  test('a custom range that is not ready sends nothing, says so, and keeps the last report; Export does nothing', async () => {
    renderScreen();
    await screen.findByRole('heading', { name: 'Monitoring report' });
    fireEvent.click(screen.getByRole('button', { name: 'Custom' }));
    await waitFor(() => expect(reportRequests().at(-1)).toMatch(/&from=/));
    const sent = reportRequests().length;
    for (const [from, to] of [
      ['2026-03-09', '2026-03-08'],
      ['', '2026-03-08'],
    ]) {
      fireEvent.input(screen.getByLabelText('To'), { target: { value: to } });
      fireEvent.input(screen.getByLabelText('From'), { target: { value: from } });
      await screen.findByText('The start date is after the end date.');
      expect(screen.getByRole('heading', { name: 'Monitoring report' })).toBeInTheDocument();
    }
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    await afterReplies();
    expect(reportRequests()).toHaveLength(sent);
    expect(saved).toEqual([]);
    expect(screen.getByRole('button', { name: 'Print' })).toBeEnabled();
  });

  test.each([
    ['a service message', () => reply(500, { error: 'boom', message: 'Reports are resting.' }), 'Reports are resting.'],
    ['no message', () => reply(502, 'not json'), 'The report could not be loaded.'],
    ['a reply that is not a report', () => reply(200, { periodLabel: 1 }), /./],
  ])('a failed load with %s shows a line and keeps the previous report', async (_, failing, text) => {
    renderScreen();
    await screen.findByRole('heading', { name: 'Monitoring report' });
    answer = (_request, url) => (url.pathname === '/v1/reports' ? failing() : undefined);
    fireEvent.click(screen.getByRole('button', { name: '90 days' }));
    const alerts = await screen.findAllByRole('alert');
    expect(alerts.map((a) => a.textContent).join('|')).toMatch(text);
    expect(alerts.map((a) => a.textContent)).not.toContain('Unexpected token');
    expect(screen.getByRole('heading', { name: 'Monitoring report' })).toBeInTheDocument();
  });

  test('Export CSV downloads the shown query with the CSV format last', async () => {
    renderScreen();
    await screen.findByRole('heading', { name: 'Monitoring report' });
    answer = (_request, url) => (url.searchParams.get('format') === 'csv' ? reply(200, 'a,b\n') : undefined);
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    await waitFor(() => expect(saved).toEqual(['quorvane-report.csv']));
    expect(reportRequests().at(-1)).toMatch(/^\?offsetMinutes=-?\d+&preset=7&format=csv$/);
  });

  test('a switch of organization drops the report and the company filter, and a late reply of the old one is not shown', async () => {
    const { rerender } = renderScreen();
    await screen.findByRole('option', { name: 'Northwind' });
    let release!: () => void;
    answer = (_request, url) =>
      url.searchParams.get('companyId')
        ? new Promise(
            (resolve) => (release = () => resolve(reply(200, reportRecord({ periodLabel: 'Old organization' })))),
          )
        : undefined;
    fireEvent.change(screen.getByRole('combobox', { name: 'Company' }), { target: { value: uuid(900) } });
    await waitFor(() => expect(reportRequests().at(-1)).toContain('companyId'));
    answer = (_request, url) => (url.pathname === '/v1/reports' ? new Promise(() => undefined) : undefined);
    rerender('', 'org-2');
    await screen.findByText('Loading report…');
    expect(screen.queryByRole('heading', { name: 'Monitoring report' })).toBeNull();
    expect(reportRequests().at(-1)).not.toContain('companyId');
    await act(async () => release());
    expect(screen.queryByText(/Old organization/)).toBeNull();
  });
});

describe('scheduled reports', () => {
  test('a new schedule sends the nine keys in order, then reloads and says so', async () => {
    renderScreen();
    const name = await screen.findByRole('textbox', { name: 'Name' });
    fireEvent.input(name, { target: { value: 'Board pack' } });
    fireEvent.click(screen.getByRole('checkbox', { name: 'All companies' }));
    answer = (request) =>
      request.method === 'POST' ? reply(201, scheduleRecord(1, JSON.parse(request.body!))) : undefined;
    fireEvent.click(screen.getByRole('button', { name: 'Create schedule' }));
    await screen.findByText('Schedule created.');
    const post = requests.find((r) => r.method === 'POST')!;
    expect(new URL(post.url).pathname).toBe('/v1/report-schedules');
    expect(post.headers).toEqual(
      expect.arrayContaining([
        ['content-type', 'application/json'],
        ['accept', 'application/json'],
      ]),
    );
    const body = JSON.parse(post.body!);
    expect(Object.keys(body)).toEqual([
      'name',
      'frequency',
      'timeZone',
      'companyIds',
      'sections',
      'enabled',
      'emailEnabled',
      'emailMode',
      'emailRecipientIds',
    ]);
    expect(body).toMatchObject({ name: 'Board pack', companyIds: [uuid(900)], emailRecipientIds: null });
    expect(requests.filter((r) => r.url.endsWith('/v1/report-schedules') && r.method === 'GET')).toHaveLength(2);
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveValue('Weekly report');
  });

  test('no section chosen disables the submit button', async () => {
    renderScreen();
    await screen.findByRole('button', { name: 'Create schedule' });
    for (const label of ['Monitoring activity', 'Changes', 'Intelligence', 'Geographic Captures'])
      fireEvent.click(screen.getByRole('checkbox', { name: label }));
    expect(screen.getByRole('button', { name: 'Create schedule' })).toBeDisabled();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Intelligence' }));
    expect(screen.getByRole('button', { name: 'Create schedule' })).toBeEnabled();
  });

  test('the unsubscribe link opts out once, leaves the address, and opens the run of the same link', async () => {
    const run = runRecord(5, { document: reportRecord({ periodLabel: 'Run five document' }) });
    answer = (request, url) => {
      if (url.pathname === `/v1/report-runs/${uuid(5)}`) return reply(200, run);
      if (request.method === 'PUT') return reply(200, { optedOut: true });
      return undefined;
    };
    const search = `?run=${uuid(5)}&digest=unsubscribe&schedule=${uuid(7)}`;
    const onSearchChange = vi.fn();
    const { rerender } = renderScreen(search, 'org-1', onSearchChange);
    await screen.findByText('You will no longer receive this digest. Change notification emails are unchanged.');
    await screen.findByText('Run five document', { exact: false });
    expect(onSearchChange).toHaveBeenCalledWith(`run=${uuid(5)}`);
    const puts = () => requests.filter((r) => r.method === 'PUT');
    expect(puts()).toHaveLength(1);
    expect(new URL(puts()[0].url).pathname).toBe(`/v1/report-schedules/${uuid(7)}/digest-opt-out`);
    expect(JSON.parse(puts()[0].body!)).toEqual({ optedOut: true });
    // The program hands the cleaned address back; a later switch of organization sends nothing more.
    rerender(`?run=${uuid(5)}`, 'org-1');
    rerender(`?run=${uuid(5)}`, 'org-2');
    await waitFor(() => expect(requests.filter((r) => r.url.endsWith('/v1/report-runs')).length).toBeGreaterThan(1));
    expect(puts()).toHaveLength(1);
  });

  test("the reload after a link's opt-out replaces the first load: its answer, coming last, does not bring the old lists back", async () => {
    const schedules = (viewerOptedOut: boolean) =>
      reply(200, {
        schedules: [scheduleRecord(7, { emailEnabled: true, viewerOptedOut })],
        canManage: false,
        digestMembers: [],
      });
    let releaseFirst: () => void = () => undefined;
    let loads = 0;
    answer = (request, url) => {
      if (request.method === 'PUT') return reply(200, { optedOut: true });
      if (url.pathname !== '/v1/report-schedules') return undefined;
      loads += 1;
      return loads === 1 ? new Promise((resolve) => (releaseFirst = () => resolve(schedules(false)))) : schedules(true);
    };
    renderScreen(`?digest=unsubscribe&schedule=${uuid(7)}`);
    await screen.findByText('You will no longer receive this digest. Change notification emails are unchanged.');
    expect(screen.getByRole('button', { name: 'Resume my digest' })).toBeInTheDocument();
    releaseFirst();
    await afterReplies();
    expect(screen.getByRole('button', { name: 'Resume my digest' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Stop emailing me' })).toBeNull();
  });

  test('a run opened by a link comes back into sight when the report above it arrives later', async () => {
    const scrolled: string[] = [];
    const scrollIntoView = vi.fn(function (this: HTMLElement) {
      scrolled.push(this.className);
    });
    Element.prototype.scrollIntoView = scrollIntoView;
    let releaseReport: () => void = () => undefined;
    answer = (_request, url) => {
      if (url.pathname === `/v1/report-runs/${uuid(5)}`)
        return reply(200, runRecord(5, { document: reportRecord({ periodLabel: 'Run five' }) }));
      if (url.pathname === '/v1/reports')
        return new Promise((resolve) => (releaseReport = () => resolve(reply(200, reportRecord()))));
      return undefined;
    };
    renderScreen(`?run=${uuid(5)}`);
    await screen.findByText('Run five', { exact: false });
    expect(scrolled).toEqual(['run-viewer']);
    act(() => releaseReport());
    await waitFor(() => expect(scrolled).toEqual(['run-viewer', 'run-viewer']));
    delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
  });

  describe('one error line and one status line', () => {
    beforeEach(() => {
      answer = (request, url) => {
        if (request.method === 'PATCH') return reply(200, scheduleRecord(1, { enabled: false }));
        if (url.pathname === '/v1/report-schedules' && request.method === 'GET')
          return reply(200, { schedules: [scheduleRecord(1)], canManage: true, digestMembers: [] });
        return undefined;
      };
    });

    test("an unknown run of a link shows the service message, which the next action's success clears", async () => {
      renderScreen(`?run=${uuid(6)}`);
      expect(await screen.findByRole('alert')).toHaveTextContent('No such thing.');
      fireEvent.click(await screen.findByRole('button', { name: 'Pause' }));
      await screen.findByText('Schedule paused.');
      expect(screen.queryByRole('alert')).toBeNull();
    });

    test("a new address opens its run without the line the last address's link left", async () => {
      const { rerender } = renderScreen(`?run=${uuid(6)}`);
      expect(await screen.findByRole('alert')).toHaveTextContent('No such thing.');
      const others = answer;
      answer = (request, url) =>
        url.pathname === `/v1/report-runs/${uuid(5)}`
          ? reply(200, runRecord(5, { document: reportRecord({ periodLabel: 'Run five' }) }))
          : others(request, url);
      rerender(`?run=${uuid(5)}`, 'org-1');
      await screen.findByText('Run five', { exact: false });
      expect(screen.queryByRole('alert')).toBeNull();
    });

    test("Edit clears the last action's status", async () => {
      renderScreen();
      fireEvent.click(await screen.findByRole('button', { name: 'Pause' }));
      await screen.findByText('Schedule paused.');
      fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
      await screen.findByRole('heading', { name: 'Edit schedule' });
      expect(screen.queryByRole('status')).toBeNull();
    });
  });

  test('a reload after an action, answered after a switch of organization, is not shown', async () => {
    answer = (request, url) =>
      url.pathname === '/v1/report-schedules' && request.method === 'GET'
        ? reply(200, {
            schedules: [scheduleRecord(1, { name: 'Org one schedule' })],
            canManage: true,
            digestMembers: [],
          })
        : undefined;
    const { rerender } = renderScreen();
    await screen.findByText('Org one schedule');
    let release!: () => void;
    answer = (request, url) => {
      if (request.method === 'PATCH') return reply(200, scheduleRecord(1, { enabled: false }));
      if (url.pathname === '/v1/report-schedules')
        return new Promise(
          (resolve) =>
            (release = () =>
              resolve(
                reply(200, {
                  schedules: [scheduleRecord(1, { name: 'Org one schedule' })],
                  canManage: true,
                  digestMembers: [],
                }),
              )),
        );
      return undefined;
    };
    fireEvent.click(screen.getByRole('button', { name: 'Pause' }));
    await waitFor(() => expect(requests.some((r) => r.method === 'PATCH')).toBe(true));
    expect(JSON.parse(requests.find((r) => r.method === 'PATCH')!.body!)).toEqual({ enabled: false });
    const pending = release;
    answer = (_request, url) =>
      url.pathname === '/v1/report-schedules'
        ? reply(200, { schedules: [], canManage: false, digestMembers: [] })
        : undefined;
    rerender('', 'org-2');
    await screen.findByText('An administrator can create and edit report schedules.');
    pending();
    await afterReplies();
    expect(screen.queryByText('Org one schedule')).toBeNull();
    expect(screen.queryByText('Schedule paused.')).toBeNull();
  });

  test('runs: texts, disabled downloads without a document, and the viewer of a completed run without one', async () => {
    answer = (_request, url) => {
      if (url.pathname === '/v1/report-runs')
        return reply(200, {
          runs: [
            runRecord(1, {
              summary: reportRecord().summary,
              digest: { pending: 0, accepted: 0, confirmed: 2, failed: 1, skipped: 0, quiet: false },
            }),
            runRecord(2, { status: 'failed', errorMessage: 'No data.', documentAvailable: false }),
          ],
        });
      if (url.pathname === `/v1/report-runs/${uuid(2)}`)
        return reply(200, runRecord(2, { status: 'completed', documentAvailable: false, document: null }));
      return undefined;
    };
    renderScreen();
    const first = (await screen.findByText('Run 1')).closest('li')!;
    expect(within(first).getByText('Completed · Weekly · UTC')).toBeInTheDocument();
    expect(within(first).getByText('1 changes · 0 findings · 0 geographic')).toBeInTheDocument();
    expect(within(first).getByText('Email: 2 delivered, 1 failed')).toBeInTheDocument();
    const second = screen.getByText('Run 2').closest('li')!;
    expect(within(second).getByText('No data.')).toBeInTheDocument();
    expect(within(second).getByRole('button', { name: 'CSV' })).toBeDisabled();
    expect(within(second).getByRole('button', { name: 'Print' })).toBeDisabled();
    fireEvent.click(within(second).getByRole('button', { name: 'Open' }));
    await screen.findByText(
      'Report content is outside the retention window. Summary metadata is kept for later digests.',
    );
  });

  test('printing a run opens it and prints the page marked to print the run alone', async () => {
    const scopes: (string | undefined)[] = [];
    const print = vi.fn(() => void scopes.push(document.documentElement.dataset.print));
    window.print = print;
    answer = (_request, url) => {
      if (url.pathname === '/v1/report-runs') return reply(200, { runs: [runRecord(1)] });
      if (url.pathname === `/v1/report-runs/${uuid(1)}`)
        return reply(200, runRecord(1, { document: reportRecord({ periodLabel: 'Run doc' }) }));
      return undefined;
    };
    renderScreen();
    const row = (await screen.findByText('Run 1')).closest('li')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Print' }));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(screen.getByText('All companies · Run doc')).toBeInTheDocument();
    fireEvent.click(screen.getAllByRole('button', { name: 'Print' })[0]);
    expect(scopes).toEqual(['run', 'page']);
  });

  test("the viewer's digest button, edit with a zone outside the list, and a failed delete that keeps the list", async () => {
    let optedOut = false;
    const list = () =>
      reply(200, {
        schedules: [scheduleRecord(1, { emailEnabled: true, viewerOptedOut: optedOut, timeZone: 'Pacific/Auckland' })],
        canManage: true,
        digestMembers: [],
      });
    answer = (request, url) => {
      if (request.method === 'PUT') {
        optedOut = JSON.parse(request.body!).optedOut;
        return reply(204);
      }
      if (request.method === 'DELETE') return reply(409, { error: 'busy', message: 'A report is being generated.' });
      if (url.pathname === '/v1/report-schedules') return list();
      return undefined;
    };
    renderScreen();
    fireEvent.click(await screen.findByRole('button', { name: 'Stop emailing me' }));
    await screen.findByText('You opted out of this digest. Change notification emails are unchanged.');
    fireEvent.click(await screen.findByRole('button', { name: 'Resume my digest' }));
    await screen.findByText('You will receive this digest again.');

    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    await screen.findByRole('heading', { name: 'Edit schedule' });
    const zones = within(screen.getByRole('combobox', { name: 'Time zone' })).getAllByRole('option');
    expect(zones.map((option) => option.textContent).slice(0, 3)).toEqual([
      'Pacific/Auckland',
      'UTC',
      'America/New_York',
    ]);
    expect(zones).toHaveLength(11);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await screen.findByRole('heading', { name: 'New schedule' });

    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('A report is being generated.');
    expect(screen.getByText('Schedule 1')).toBeInTheDocument();
    expect(screen.queryByRole('status')).toBeNull();
  });
});
