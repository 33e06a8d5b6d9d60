import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { OrganizationKeyContext } from '../loading/organization-key';
import { reply } from '../test-support/fake-native';
import { installService, png, type Route } from '../test-support/fake-service';
import { AttemptList } from './AttemptList';
import { attempt, attemptPage, uuid } from '../test-support/history-fixtures';
import { MonitoringActivityScreen } from './MonitoringActivityScreen';
import type { NativeApiResponse } from '../api/host';

afterEach(async () => {
  cleanup();
  await new Promise((resolve) => setTimeout(resolve, 50));
});

const screenFor = (key: string, onOpenChange = vi.fn()) => (
  <OrganizationKeyContext.Provider value={key}>
    <MonitoringActivityScreen onOpenChange={onOpenChange} />
  </OrganizationKeyContext.Provider>
);

// Pages of attempts whose first row names the query that produced it.
function pagedService(hold?: { release: Promise<void> | null }) {
  return installService([
    (async (_request: unknown, url: URL) => {
      if (url.pathname !== '/v1/monitoring/attempts') return undefined;
      if (hold?.release) await hold.release;
      const offset = Number(url.searchParams.get('offset'));
      const label = `${url.searchParams.get('status') ?? 'any'} from ${offset}`;
      return reply(200, attemptPage([attempt(offset + 1, { errorMessage: label })], { offset, hasMore: offset < 50 }));
    }) as Route,
  ]);
}

describe('MonitoringActivityScreen', () => {
  test('loads 25 at a time, pages, and a filter goes back to offset 0 keeping the page until the new one arrives', async () => {
    let release: () => void = () => undefined;
    const hold: { release: Promise<void> | null } = { release: null };
    const service = pagedService(hold);
    render(screenFor('org-a'));
    expect(screen.getByText('Loading monitoring activity…')).toBeInTheDocument();
    await screen.findByText('any from 0');
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText('any from 25');
    expect(screen.getByRole('button', { name: 'Previous' })).toBeEnabled();

    hold.release = new Promise((resolve) => (release = resolve));
    fireEvent.change(screen.getByLabelText('Status'), { target: { value: 'failed' } });
    await waitFor(() => expect(service.paths().at(-1)).toBe('/v1/monitoring/attempts?status=failed&limit=25&offset=0'));
    expect(screen.getByText('any from 25')).toBeInTheDocument();
    release();
    await screen.findByText('failed from 0');
    expect(service.paths().slice(0, 2)).toEqual([
      '/v1/monitoring/attempts?limit=25&offset=0',
      '/v1/monitoring/attempts?limit=25&offset=25',
    ]);
    expect(service.events.filter(([type]) => type === 'monitoring_activity_viewed')).toHaveLength(1);
  });

  test('an organization switch starts again at offset 0 with both filters on all, never showing the old page', async () => {
    const service = pagedService();
    const view = render(screenFor('org-a'));
    await screen.findByText('any from 0');
    fireEvent.change(screen.getByLabelText('Trigger'), { target: { value: 'manual' } });
    fireEvent.click(await screen.findByRole('button', { name: 'Next' }));
    await waitFor(() =>
      expect(service.paths().at(-1)).toBe('/v1/monitoring/attempts?trigger=manual&limit=25&offset=25'),
    );
    await screen.findByText('any from 25');
    view.rerender(screenFor('org-b'));
    expect(screen.queryByText('any from 25')).toBeNull();
    expect(screen.getByLabelText('Trigger')).toHaveValue('');
    await screen.findByText('any from 0');
    expect(service.paths().at(-1)).toBe('/v1/monitoring/attempts?limit=25&offset=0');
  });

  test('the error line stays while a filter or the offset changes, until a load succeeds; no loading line takes its place', async () => {
    const busy = () => reply(503, { error: 'busy', message: 'History is being rebuilt.' });
    const page = (label: string) => reply(200, attemptPage([attempt(1, { errorMessage: label })], { hasMore: true }));
    let answer: () => NativeApiResponse | Promise<NativeApiResponse> = busy;
    let release: () => void = () => undefined;
    const held = (label: string) => () =>
      new Promise<NativeApiResponse>((resolve) => (release = () => resolve(page(label))));
    const service = installService([
      (_request, url) => (url.pathname === '/v1/monitoring/attempts' ? answer() : undefined),
    ]);
    render(screenFor('org-a'));
    expect(await screen.findByRole('alert')).toHaveTextContent('History is being rebuilt.');

    // No page yet: a filter's load leaves the error, not the loading line, until it answers.
    answer = held('failed from 0');
    fireEvent.change(screen.getByLabelText('Status'), { target: { value: 'failed' } });
    await waitFor(() => expect(service.paths().at(-1)).toBe('/v1/monitoring/attempts?status=failed&limit=25&offset=0'));
    expect(screen.getByRole('alert')).toHaveTextContent('History is being rebuilt.');
    expect(screen.queryByText('Loading monitoring activity…')).toBeNull();
    release();
    await screen.findByText('failed from 0');
    expect(screen.queryByRole('alert')).toBeNull();

    // Beside a page: the line of a failed page stays while the next filter loads.
    answer = busy;
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('History is being rebuilt.');
    answer = held('manual from 0');
    fireEvent.change(screen.getByLabelText('Trigger'), { target: { value: 'manual' } });
    await waitFor(() =>
      expect(service.paths().at(-1)).toBe('/v1/monitoring/attempts?trigger=manual&status=failed&limit=25&offset=0'),
    );
    expect(screen.getByRole('alert')).toHaveTextContent('History is being rebuilt.');
    expect(screen.getByText('failed from 0')).toBeInTheDocument();
    release();
    await screen.findByText('manual from 0');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  test.each([
    [
      'a service message',
      reply(503, { error: 'busy', message: 'History is being rebuilt.' }),
      'History is being rebuilt.',
    ],
    ['no message', reply(500, {}), 'Monitoring history could not be loaded.'],
    ['a body that is not JSON', reply(200, '<html>'), 'Monitoring history could not be loaded.'],
    [
      'a status outside the list',
      reply(200, attemptPage([attempt(1, { status: 'archived' })])),
      'Monitoring history could not be loaded.',
    ],
  ])('a failure with %s shows its line', async (_name, failure, text) => {
    installService([() => failure]);
    render(screenFor('org-a'));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(screen.queryByText('Loading monitoring activity…')).toBeNull();
  });
});

describe('AttemptRow', () => {
  test.each([
    ['https://northwind.example/pricing', true],
    ['http://northwind.example/', true],
    ['javascript:alert(document.domain)', false],
    ['file:///etc/passwd', false],
    ['data:text/html,<script>1</script>', false],
    ['not an address', false],
  ])('the page address %s is a link: %s', (url, isLink) => {
    render(<AttemptList attempts={[attempt(1, { url })]} onOpenChange={() => undefined} />);
    const link = screen.queryByRole('link');
    if (isLink) expect(link).toHaveAttribute('href', url);
    else {
      expect(link).toBeNull();
      expect(screen.getByText(url)).toBeInTheDocument();
    }
  });

  test('a row shows its summary, message, note and buttons; "Screenshot" opens the viewer on the attempt\'s image', async () => {
    const service = installService([(_r, url) => (url.pathname.endsWith('/artifacts/screenshot') ? png() : undefined)]);
    URL.createObjectURL = vi.fn(() => 'blob:1');
    URL.revokeObjectURL = vi.fn();
    const onOpenChange = vi.fn();
    render(
      <AttemptList
        attempts={[
          attempt(1, {
            trigger: 'manual',
            action: 'baseline',
            status: 'failed',
            outcome: null,
            durationMs: 999,
            errorMessage: 'Timed out.',
            backfilled: true,
          }),
          attempt(2, { outcome: 'retained', changeId: uuid(9), observationId: uuid(8), durationMs: 61234 }),
        ]}
        showPage={false}
        onOpenChange={onOpenChange}
      />,
    );
    const [first, second] = screen.getAllByRole('listitem');
    expect(first.querySelector('.history-summary')).toHaveTextContent(/ · Manual · Baseline · Failed · 999 ms$/);
    expect(first.querySelector('.is-failed')).not.toBeNull();
    expect(within(first).getByText('Timed out.')).toBeInTheDocument();
    expect(within(first).getByText('Earlier manual request')).toBeInTheDocument();
    expect(within(first).queryByRole('button')).toBeNull();
    expect(screen.queryByRole('link')).toBeNull();
    expect(within(second).getByText('Change detected').tagName).toBe('STRONG');
    expect(second.querySelector('.history-summary')).toHaveTextContent(/Change detected · 61.2 s$/);
    fireEvent.click(within(second).getByRole('button', { name: 'View change' }));
    expect(onOpenChange).toHaveBeenCalledWith(uuid(9));
    fireEvent.click(within(second).getByRole('button', { name: 'Screenshot' }));
    await screen.findByRole('img', { name: 'Screenshot of https://northwind.example/pricing' });
    expect(service.paths()).toContain(`/v1/observations/${uuid(8)}/artifacts/screenshot`);
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    await waitFor(() => expect(service.saved.map((s) => s.filename)).toEqual(['screenshot.png']));
    expect(service.paths().at(-1)).toBe(`/v1/observations/${uuid(8)}/artifacts/screenshot?download=1`);
  });

  test('no attempts reads so', () => {
    render(<AttemptList attempts={[]} onOpenChange={() => undefined} />);
    expect(screen.getByText('No monitoring executions yet.')).toBeInTheDocument();
  });
});
