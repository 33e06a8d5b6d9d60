import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { reply } from '../test-support/fake-native';
import { installService, type Route } from '../test-support/fake-service';
import { CheckHistoryDialog } from './CheckHistoryDialog';
import { capture, capturePage, uuid } from '../test-support/history-fixtures';

const subscriptionId = uuid(42);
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

const capturesPath = (query: string) => `/v1/monitoring/captures?subscriptionId=${subscriptionId}&${query}`;

// Captures whose message names the query that produced them; `hold` keeps replies back.
function historyService(
  options: { hold?: { until: Promise<void> | null }; fail?: () => ReturnType<typeof reply> | null } = {},
) {
  return installService([
    (async (_request: unknown, url: URL) => {
      if (url.pathname !== '/v1/monitoring/captures') return undefined;
      if (options.hold?.until) await options.hold.until;
      const failure = options.fail?.();
      if (failure) return failure;
      const q = url.searchParams;
      const offset = Number(q.get('offset'));
      const label = `${q.get('kind') ?? 'all'}/${q.get('country') ?? 'any'} from ${offset}`;
      const kind = q.get('kind') === 'geographic' ? 'geographic' : 'standard';
      return reply(
        200,
        capturePage([capture(offset + 1, { message: label, kind, country: kind === 'geographic' ? 'DE' : null })], {
          offset,
          hasMore: offset < 50,
        }),
      );
    }) as Route,
  ]);
}

function openDialog(props: Partial<Parameters<typeof CheckHistoryDialog>[0]> = {}) {
  const onClose = vi.fn();
  const view = render(
    <CheckHistoryDialog
      subscriptionId={subscriptionId}
      url="https://northwind.example/pricing"
      onClose={onClose}
      onOpenChange={() => undefined}
      {...props}
    />,
  );
  return { onClose, ...view };
}

// The dialog given another monitored page, as a row of another page would show it.
const openOther = (view: ReturnType<typeof openDialog>, other: string) =>
  view.rerender(
    <CheckHistoryDialog
      subscriptionId={other}
      url="https://northwind.example/"
      onClose={() => undefined}
      onOpenChange={() => undefined}
    />,
  );

const tick = (ms = 5000) => act(async () => void vi.advanceTimersByTime(ms));
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));

describe('CheckHistoryDialog refresh', () => {
  test('every 5 seconds while visible, none while hidden, a tick skipped while a load runs', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const hold: { until: Promise<void> | null } = { until: null };
    const service = historyService({ hold });
    openDialog();
    await screen.findByText('all/any from 0');
    await tick();
    await waitFor(() => expect(service.requests).toHaveLength(2));
    await settle();
    visibility = 'hidden';
    await tick(30_000);
    expect(service.requests).toHaveLength(2);
    visibility = 'visible';
    let release: () => void = () => undefined;
    hold.until = new Promise((resolve) => (release = resolve));
    await tick();
    await waitFor(() => expect(service.requests).toHaveLength(3));
    await tick(20_000);
    expect(service.requests).toHaveLength(3);
    release();
    hold.until = null;
    await settle();
    await tick();
    await waitFor(() => expect(service.requests).toHaveLength(4));
    expect(service.events.filter(([type]) => type === 'check_history_viewed')).toEqual([
      [
        'check_history_viewed',
        expect.objectContaining({
          event_id: `check_history_viewed:${subscriptionId}`,
          action: 'view_check_history',
          outcome: 'viewed',
        }),
      ],
    ]);
  });

  test('a failed refresh keeps the page under the alert; the next success clears it', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    let failing = false;
    historyService({ fail: () => (failing ? reply(502, { error: 'x', message: 'Upstream is down.' }) : null) });
    openDialog();
    await screen.findByText('all/any from 0');
    failing = true;
    await tick();
    expect(await screen.findByRole('alert')).toHaveTextContent('Upstream is down.');
    expect(screen.getByText('all/any from 0')).toBeInTheDocument();
    failing = false;
    await settle();
    await tick();
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  test('closing stops the timer', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const service = historyService();
    const { unmount } = openDialog();
    await screen.findByText('all/any from 0');
    const before = service.requests.length;
    unmount();
    await tick(30_000);
    expect(service.requests).toHaveLength(before);
  });
});

describe('CheckHistoryDialog filters and paging', () => {
  test('paging keeps the page until the next arrives; a filter drops it and starts at offset 0', async () => {
    const hold: { until: Promise<void> | null } = { until: null };
    const service = historyService({ hold });
    const { onClose } = openDialog();
    expect(screen.getByText('Loading capture history…')).toBeInTheDocument();
    await screen.findByText('all/any from 0');
    let release: () => void = () => undefined;
    hold.until = new Promise((resolve) => (release = resolve));
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(service.paths().at(-1)).toBe(capturesPath('limit=25&offset=25')));
    expect(screen.getByText('all/any from 0')).toBeInTheDocument();
    release();
    hold.until = null;
    await screen.findByText('all/any from 25');

    fireEvent.change(screen.getByLabelText('Country'), { target: { value: 'JP' } });
    expect(screen.queryByText('all/any from 25')).toBeNull();
    expect(screen.getByText('Loading capture history…')).toBeInTheDocument();
    await screen.findByText('all/JP from 0');
    expect(service.paths().at(-1)).toBe(capturesPath('country=JP&limit=25&offset=0'));

    fireEvent.change(screen.getByLabelText('Show'), { target: { value: 'standard' } });
    expect(screen.getByLabelText('Country')).toBeDisabled();
    expect(screen.getByLabelText('Country')).toHaveValue('');
    await screen.findByText('standard/any from 0');
    expect(service.paths().at(-1)).toBe(capturesPath('kind=standard&limit=25&offset=0'));

    fireEvent.change(screen.getByLabelText('Show'), { target: { value: 'something else' } });
    await screen.findByText('all/any from 0');
    expect(service.paths().at(-1)).toBe(capturesPath('limit=25&offset=0'));
    fireEvent.click(screen.getByRole('button', { name: 'Close Capture History' }));
    expect(onClose).toHaveBeenCalled();
  });

  test.each([
    [{ countries: [] }, '', 'No captures yet.', false],
    [{ countries: ['DE'] }, 'geographic', 'No captures match these filters.', true],
  ])('an empty page %#', async (overrides, kind, text, countryFilter) => {
    installService([() => reply(200, capturePage([], overrides))]);
    openDialog();
    if (kind) fireEvent.change(screen.getByLabelText('Show'), { target: { value: kind } });
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByLabelText('Country') !== null).toBe(countryFilter);
  });

  test('a new page starts over at offset 0 with both filters on all', async () => {
    const service = historyService();
    const view = openDialog();
    await screen.findByText('all/any from 0');
    fireEvent.change(screen.getByLabelText('Show'), { target: { value: 'geographic' } });
    await screen.findByText('geographic/any from 0');
    const other = uuid(43);
    openOther(view, other);
    expect(screen.getByText('Loading capture history…')).toBeInTheDocument();
    expect(screen.getByLabelText('Show')).toHaveValue('');
    await waitFor(() =>
      expect(service.paths().at(-1)).toBe(`/v1/monitoring/captures?subscriptionId=${other}&limit=25&offset=0`),
    );
  });
});

describe('CheckHistoryDialog of another page', () => {
  // No tick comes to the rescue: only the change of page may load.
  test('with the same filters as the last, it loads its own captures', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const service = historyService();
    const view = openDialog();
    await screen.findByText('all/any from 0');
    const other = uuid(43);
    openOther(view, other);
    expect(screen.getByText('Loading capture history…')).toBeInTheDocument();
    await waitFor(() =>
      expect(service.paths()).toContain(`/v1/monitoring/captures?subscriptionId=${other}&limit=25&offset=0`),
    );
    await screen.findByText('all/any from 0');
  });
});

describe('CaptureRow', () => {
  const geographic = capture(1, {
    kind: 'geographic',
    country: 'DE',
    outcome: 'retained',
    action: null,
    changeId: uuid(9),
    observationId: null,
  });

  test.each([
    [
      'a geographic capture with evidence',
      geographic,
      ['View change', 'Screenshot', 'Rendered text', 'HTML', 'Extraction'],
    ],
    ['a standard capture with evidence', capture(2), ['Screenshot', 'Rendered text', 'HTML', 'Extraction']],
    ['a standard capture without its observation', capture(3, { observationId: null }), []],
    ['a capture without evidence', capture(4, { evidenceAvailable: false }), []],
  ])('%s shows the buttons %j', async (_name, row, buttons) => {
    installService([() => reply(200, capturePage([row]))]);
    openDialog();
    const item = await screen.findByRole('listitem');
    expect(
      within(item)
        .queryAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(buttons);
  });

  test.each([
    [
      'a geographic capture shows neither outcome nor duration',
      geographic,
      /^[^·]+ · Geographic · Germany · Scheduled · Completed$/,
    ],
    [
      'a queued standard capture shows no duration',
      capture(5, { status: 'queued', outcome: null, trigger: 'manual' }),
      /· Standard · Manual · Check · Queued$/,
    ],
    [
      'a standard capture shows its outcome and duration',
      capture(6, { outcome: 'discarded', durationMs: 1000 }),
      /· Standard · Scheduled · Check · Completed · A newer capture was retained · 1.0 s$/,
    ],
  ])('%s', async (_name, row, summary) => {
    installService([() => reply(200, capturePage([row]))]);
    openDialog();
    const item = await screen.findByRole('listitem');
    expect(item.querySelector('.history-summary')).toHaveTextContent(summary);
  });

  // A geographic capture's id names the files saved from it: a reply with any other id fails. A
  // standard capture's files are named by its observation, so its own id may be any text.
  test.each([
    ['geographic', '../../evil.sh', false],
    ['geographic', 'cap-42', false],
    ['standard', 'cap-42', true],
    ['standard', '../../evil.sh', true],
  ])('a %s capture with the id %s is listed: %s', async (kind, id, listed) => {
    const country = kind === 'geographic' ? 'DE' : null;
    installService([() => reply(200, capturePage([capture(7, { id, kind, country }), capture(8)]))]);
    openDialog();
    if (listed) {
      expect(await screen.findAllByRole('listitem')).toHaveLength(2);
      expect(screen.queryByRole('alert')).toBeNull();
    } else {
      expect(await screen.findByRole('alert')).toHaveTextContent('Capture history could not be loaded.');
      expect(screen.queryByRole('listitem')).toBeNull();
    }
  });

  test("downloads use the capture's file names; a failed one shows the dialog's evidence line until the next refresh", async () => {
    const service = installService([
      (_r, url) =>
        url.pathname.endsWith('/structured_extraction') ? reply(500, { error: 'x', message: 'Disk full.' }) : undefined,
      (_r, url) => (url.pathname.includes('/artifacts/') ? reply(200, 'text') : undefined),
      () => reply(200, capturePage([geographic, capture(2)])),
    ]);
    openDialog();
    const [first, second] = await screen.findAllByRole('listitem');
    fireEvent.click(within(first).getByRole('button', { name: 'Rendered text' }));
    fireEvent.click(within(second).getByRole('button', { name: 'HTML' }));
    await waitFor(() =>
      expect(service.saved.map((s) => s.filename).sort()).toEqual([
        'capture.html',
        `geographic-DE-${geographic.id}.txt`,
      ]),
    );
    expect(service.paths()).toContain(`/v1/geographic-captures/${geographic.id}/artifacts/rendered_text`);
    expect(service.paths()).toContain(`/v1/observations/${uuid(702)}/artifacts/replayable_source`);
    expect(service.events.map(([type]) => type)).toContain('evidence_downloaded');
    fireEvent.click(within(first).getByRole('button', { name: 'Extraction' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Evidence could not be downloaded.');
  });
});
