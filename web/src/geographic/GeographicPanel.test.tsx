import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { OrganizationKeyContext } from '../loading/organization-key';
import { reply } from '../test-support/fake-native';
import { installService, type Route } from '../test-support/fake-service';
import { uuid as jobId } from '../test-support/uuid';
import { GeographicPanel, type GeographicMonitor } from './GeographicPanel';
import type { ApiRequest } from '../api/host';

const monitorId = 'mon-1';
const monitor: GeographicMonitor = { id: monitorId, url: 'https://northwind.example/pricing', active: true };
let visibility: DocumentVisibilityState = 'visible';

beforeEach(() => {
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
});
afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  await new Promise((resolve) => setTimeout(resolve, 50));
});

const quota = (overrides: Record<string, unknown> = {}) => ({
  addonKey: 'geo_plus',
  status: 'active',
  allowance: 500,
  used: 120,
  remaining: 380,
  enabled: true,
  retentionDays: 90,
  ...overrides,
});
const job = (id: string, overrides: Record<string, unknown> = {}) => ({
  id,
  monitorId,
  url: monitor.url,
  country: 'DE',
  status: 'completed',
  message: null,
  trigger: 'manual',
  outcome: 'baseline',
  changeId: null,
  capturedAt: '2026-03-04T10:00:00Z',
  observedCountry: 'DE',
  evidenceAvailable: true,
  ...overrides,
});
const schedule = (id: string, country: string, intervalMs: number | null, enabled: boolean) => ({
  id,
  monitorId,
  country,
  intervalMs,
  enabled,
  nextRunAt: enabled ? '2026-03-05T10:00:00Z' : null,
  lastEnqueuedAt: null,
  lastCompletedAt: null,
});

function panelData(overrides: Record<string, unknown> = {}) {
  return {
    quota: quota(),
    canManage: true,
    countries: [
      { code: 'DE', name: 'Germany' },
      { code: 'JP', name: 'Japan' },
    ],
    schedules: [],
    estimatedMonthlyCaptures: 60,
    jobs: [],
    ...overrides,
  };
}

// The panel data answers from `data`; the changing requests from `change` (204 by default).
function panelService(state: {
  data: () => unknown;
  change?: (request: ApiRequest) => ReturnType<typeof reply>;
  hold?: Promise<void> | null;
}) {
  const route = (async (request: ApiRequest, url: URL) => {
    if (url.pathname === '/v1/geographic-captures' && request.method === 'GET') {
      if (state.hold) await state.hold;
      return reply(200, state.data());
    }
    if (url.pathname.includes('/artifacts/')) return undefined;
    if (request.method !== 'GET') return state.change ? state.change(request) : reply(204);
    return undefined;
  }) as Route;
  return installService([route]);
}

const panel = (key = 'org-a', shown: GeographicMonitor = monitor) => (
  <OrganizationKeyContext.Provider value={key}>
    <GeographicPanel monitor={shown} />
  </OrganizationKeyContext.Provider>
);
const panelLoads = (service: ReturnType<typeof installService>) =>
  service.requests.filter((r) => r.method === 'GET' && new URL(r.url).pathname === '/v1/geographic-captures');
const tick = (ms = 5000) => act(async () => void vi.advanceTimersByTime(ms));
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
const bodies = (service: ReturnType<typeof installService>, method: string) =>
  service.requests.filter((r) => r.method === method).map((r) => JSON.parse(r.body ?? 'null'));

describe('GeographicPanel polling', () => {
  test('polls every 5 seconds while visible; none while hidden; a tick is skipped while a load runs', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const state: Parameters<typeof panelService>[0] = { data: () => panelData() };
    const service = panelService(state);
    render(panel());
    expect(screen.getByText('Loading locations and captures…')).toBeInTheDocument();
    await screen.findByText('No Geographic Captures for this page yet.');
    expect(new URL(panelLoads(service)[0].url).search).toBe('?monitorId=mon-1');
    visibility = 'hidden';
    await tick(60_000);
    expect(panelLoads(service)).toHaveLength(1);
    visibility = 'visible';
    let release: () => void = () => undefined;
    state.hold = new Promise((resolve) => (release = resolve));
    await tick();
    await waitFor(() => expect(panelLoads(service)).toHaveLength(2));
    await tick(20_000);
    expect(panelLoads(service)).toHaveLength(2);
    release();
    state.hold = null;
    await settle();
    await tick();
    await waitFor(() => expect(panelLoads(service)).toHaveLength(3));
  });

  test('a failed poll keeps the jobs under the alert; the next success clears it', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    let failing = false;
    const state = {
      data: () => (failing ? { quota: 'broken' } : panelData({ jobs: [job(jobId(1), { message: 'Prices differ.' })] })),
    };
    panelService(state);
    render(panel());
    await screen.findByText('Prices differ.');
    failing = true;
    await tick();
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Geographic Capture could not be loaded. Refresh to try again.',
    );
    expect(screen.getByText('Prices differ.')).toBeInTheDocument();
    failing = false;
    await settle();
    await tick();
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  test("a switch of organization shows the loading line, never the other organization's data", async () => {
    let organization = 'org-a';
    const state: Parameters<typeof panelService>[0] = {
      data: () =>
        panelData({ jobs: [job(jobId(organization === 'org-a' ? 1 : 2), { message: `Job of ${organization}` })] }),
    };
    panelService(state);
    const view = render(panel('org-a'));
    await screen.findByText('Job of org-a');
    let release: () => void = () => undefined;
    state.hold = new Promise((resolve) => (release = resolve));
    organization = 'org-b';
    view.rerender(panel('org-b'));
    expect(screen.getByText('Loading locations and captures…')).toBeInTheDocument();
    expect(screen.queryByText('Job of org-a')).toBeNull();
    release();
    await screen.findByText('Job of org-b');
  });
});

describe('GeographicPanel schedules', () => {
  test.each([
    [
      'Pause',
      schedule('s1', 'JP', 21_600_000, true),
      { monitorId, country: 'JP', intervalMs: 21_600_000, enabled: false },
      'Schedule paused.',
    ],
    [
      'Resume',
      schedule('s2', 'DE', null, false),
      { monitorId, country: 'DE', intervalMs: null, enabled: true },
      'Schedule resumed.',
    ],
  ])('"%s" sends the schedule\'s own country and interval', async (button, row, body, line) => {
    const service = panelService({ data: () => panelData({ schedules: [row] }) });
    render(panel());
    fireEvent.click(await screen.findByRole('button', { name: button }));
    expect(await screen.findByRole('status')).toHaveTextContent(line);
    expect(bodies(service, 'PUT')).toEqual([body]);
    expect(service.requests.find((r) => r.method === 'PUT')?.headers).toContainEqual([
      'content-type',
      'application/json',
    ]);
  });

  test('schedule lines, the form\'s labels, and "Add schedule" turning into "Update schedule"', async () => {
    const service = panelService({
      data: () => panelData({ schedules: [schedule('s1', 'JP', 7_200_000, true), schedule('s2', 'XX', null, false)] }),
    });
    render(panel());
    const list = await screen.findByRole('list', { name: 'Scheduled countries' });
    const [first, second] = within(list).getAllByRole('listitem');
    expect(first).toHaveTextContent(/^Japan · Every 2 hours · Enabled · Next check /);
    expect(second).toHaveTextContent(/^XX · On demand only · Paused/);
    expect(screen.getByText(/Estimated monthly usage from current schedules: 60 captures\./)).toBeInTheDocument();
    const country = screen.getByLabelText('Country');
    expect([...(country as HTMLSelectElement).options].map((o) => o.text)).toEqual(['Germany', 'Japan (configured)']);
    expect(screen.getByLabelText('Interval')).toHaveValue('43200000');
    expect(screen.getByRole('button', { name: 'Add schedule' })).toBeEnabled();
    fireEvent.change(country, { target: { value: 'JP' } });
    fireEvent.change(screen.getByLabelText('Interval'), { target: { value: '3600000' } });
    fireEvent.click(screen.getByRole('button', { name: 'Update schedule' }));
    expect(await screen.findByRole('status')).toHaveTextContent('Scheduled geographic monitoring saved.');
    expect(bodies(service, 'PUT')).toEqual([{ monitorId, country: 'JP', intervalMs: 3_600_000, enabled: true }]);
    await waitFor(() => expect(within(first).getByRole('button', { name: 'Remove' })).toBeEnabled());
    fireEvent.click(within(first).getByRole('button', { name: 'Remove' }));
    await waitFor(() =>
      expect(screen.getByRole('status')).toHaveTextContent('Geographic schedule removed. Historical evidence is kept.'),
    );
    const removal = service.requests.find((r) => r.method === 'DELETE');
    expect(new URL(removal!.url).pathname + new URL(removal!.url).search).toBe(
      '/v1/geographic-schedules/s1?monitorId=mon-1',
    );
  });
});

describe('GeographicPanel actions', () => {
  test.each([
    ['a 202 with a message', reply(202, { message: 'Capture from Germany queued.' }), 'Capture from Germany queued.'],
    ['an empty 204', reply(204), null],
    ['a 200 that is not JSON', reply(200, 'queued'), null],
  ])('a capture answered by %s succeeds and refreshes', async (_name, answer, line) => {
    const service = panelService({ data: () => panelData(), change: () => answer });
    render(panel());
    fireEvent.click(await screen.findByRole('button', { name: 'Capture from selected country' }));
    await waitFor(() => expect(panelLoads(service)).toHaveLength(2));
    expect(bodies(service, 'POST')).toEqual([{ monitorId, country: 'DE' }]);
    expect(screen.queryByRole('alert')).toBeNull();
    if (line) expect(screen.getByRole('status')).toHaveTextContent(line);
    else expect(screen.queryByRole('status')).toBeNull();
  });

  test.each([
    [
      'a service message',
      reply(429, { error: 'rate_limited', message: 'Try again in five minutes.' }),
      'Try again in five minutes.',
    ],
    ['no message', reply(500, { error: 'x' }), 'Geographic Capture could not be queued.'],
    ['a body that is not JSON', reply(502, '<html>'), 'Geographic Capture could not be queued.'],
  ])('a failed capture with %s shows it and does not refresh', async (_name, answer, text) => {
    const service = panelService({ data: () => panelData(), change: () => answer });
    render(panel());
    fireEvent.click(await screen.findByRole('button', { name: 'Capture from selected country' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(panelLoads(service)).toHaveLength(1);
  });

  test('while an action runs every action and choice is disabled', async () => {
    let finish: () => void = () => undefined;
    panelService({
      data: () =>
        panelData({
          schedules: [schedule('s1', 'JP', 21_600_000, true)],
          jobs: [job(jobId(1), { status: 'failed', evidenceAvailable: false })],
        }),
      change: () => reply(204),
    });
    render(panel());
    await screen.findByRole('button', { name: 'Retry DE' });
    const installed = installService([
      async (request: ApiRequest, url: URL) => {
        if (request.method === 'POST') await new Promise<void>((resolve) => (finish = resolve));
        if (url.pathname === '/v1/geographic-captures' && request.method === 'GET')
          return reply(200, panelData({ schedules: [schedule('s1', 'JP', 21_600_000, true)] }));
        return reply(204);
      },
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Retry DE' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Queuing…' })).toBeDisabled());
    for (const name of ['Pause', 'Remove', 'Saving…', 'Retry DE'])
      expect(screen.getByRole('button', { name })).toBeDisabled();
    for (const label of ['Country', 'Interval', 'Capture from']) expect(screen.getByLabelText(label)).toBeDisabled();
    finish();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Capture from selected country' })).toBeEnabled());
    expect(JSON.parse(installed.requests.find((r) => r.method === 'POST')!.body!)).toEqual({
      monitorId,
      country: 'DE',
    });
  });

  test('a job of the chosen country still queued or processing keeps the capture button disabled', async () => {
    let status = 'processing';
    panelService({
      data: () => panelData({ jobs: [job(jobId(1), { status, capturedAt: null, evidenceAvailable: false })] }),
    });
    const view = render(panel());
    await screen.findByText(/Germany · processing/);
    expect(screen.getByRole('button', { name: 'Capture from selected country' })).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Capture from'), { target: { value: 'JP' } });
    expect(screen.getByRole('button', { name: 'Capture from selected country' })).toBeEnabled();
    fireEvent.change(screen.getByLabelText('Capture from'), { target: { value: 'DE' } });
    status = 'completed';
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await screen.findByText(/Germany · completed/);
    expect(screen.getByRole('button', { name: 'Capture from selected country' })).toBeEnabled();
    view.unmount();
  });
});

describe('GeographicPanel layout', () => {
  test.each([
    ['geo_basic', 'Manage plan and add-on'],
    [null, 'Choose a Geographic Capture add-on'],
  ])('an allowance of 0 with the add-on %s shows only the quota line and the billing link', async (addonKey, text) => {
    panelService({ data: () => panelData({ quota: quota({ addonKey, allowance: 0, enabled: false }) }) });
    render(panel());
    const link = await screen.findByRole('link', { name: text });
    expect(link).toHaveAttribute('href', '/settings?tab=billing');
    expect(link.parentElement).toHaveTextContent(`${text}. An eligible base plan and active add-on are required.`);
    expect(screen.queryByText('Scheduled monitoring')).toBeNull();
    expect(screen.queryByText('One-time capture')).toBeNull();
    expect(screen.getByText('Completed captures stay in Capture History.')).toBeInTheDocument();
  });

  test('a user who cannot manage and a paused page see the notes and no controls', async () => {
    panelService({
      data: () =>
        panelData({
          canManage: false,
          schedules: [schedule('s1', 'JP', 21_600_000, true)],
          jobs: [job(jobId(1), { status: 'failed' })],
        }),
    });
    render(panel('org-a', { ...monitor, active: false }));
    await screen.findByText(
      'An administrator can manage schedules and captures. You can view retained evidence below.',
    );
    expect(
      screen.getByText(
        'Monitoring is paused or ended. Retained evidence remains available within your plan’s retention window.',
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Pause' })).toBeNull();
    expect(screen.queryByLabelText('Interval')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Retry DE' })).toBeNull();
    expect(screen.getByLabelText('Capture from')).toBeDisabled();
  });

  test('a completed job shows its line, evidence and change link; downloads use its file names; a failed one shows the evidence line', async () => {
    const service = installService([
      (_r, url) =>
        url.pathname.endsWith('/structured_extraction') ? reply(500, { error: 'x', message: 'Disk full.' }) : undefined,
      (_r, url) => (url.pathname.includes('/artifacts/') ? reply(200, 'text') : undefined),
      () =>
        reply(200, panelData({ jobs: [job(jobId(1), { trigger: 'scheduled', outcome: 'retained', changeId: 'c1' })] })),
    ]);
    render(panel());
    const jobs = await screen.findByRole('list', { name: 'Geographic Captures' });
    expect(within(jobs).getByText('Germany · completed · Scheduled · retained')).toBeInTheDocument();
    expect(within(jobs).getByText(/^Captured .+ · Observed country: DE$/)).toBeInTheDocument();
    expect(within(jobs).getByRole('link', { name: 'View change' })).toHaveAttribute('href', '/changes/c1');
    fireEvent.click(within(jobs).getByRole('button', { name: 'HTML source' }));
    await waitFor(() => expect(service.saved.map((s) => s.filename)).toEqual([`geographic-DE-${jobId(1)}.html`]));
    expect(service.paths()).toContain(`/v1/geographic-captures/${jobId(1)}/artifacts/replayable_source`);
    fireEvent.click(within(jobs).getByRole('button', { name: 'Extraction' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Evidence could not be downloaded.');
  });

  test('a job that produced a change links to it also when its evidence is gone', async () => {
    installService([
      () =>
        reply(
          200,
          panelData({ jobs: [job(jobId(1), { outcome: 'retained', changeId: 'c1', evidenceAvailable: false })] }),
        ),
    ]);
    render(panel());
    const jobs = await screen.findByRole('list', { name: 'Geographic Captures' });
    expect(within(jobs).getByRole('link', { name: 'View change' })).toHaveAttribute('href', '/changes/c1');
    expect(within(jobs).queryByRole('button', { name: 'Screenshot' })).toBeNull();
  });

  // A job's id names the files saved from it: text that is no UUID fails the reply as a whole.
  test.each(['../../.bashrc', 'j 1', 'a.exe'])('a job id %j is refused', async (id) => {
    installService([() => reply(200, panelData({ jobs: [job(id)] }))]);
    render(panel());
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Geographic Capture could not be loaded. Refresh to try again.',
    );
    expect(screen.queryByRole('list', { name: 'Geographic Captures' })).toBeNull();
  });
});
