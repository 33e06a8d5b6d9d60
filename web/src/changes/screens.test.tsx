import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { CompanyChangesScreen } from '../companies/CompanyChangesScreen';
import { OrganizationKeyContext } from '../loading/organization-key';
import { reply } from '../test-support/fake-native';
import { installService, png } from '../test-support/fake-service';
import { savePageSize } from '../widgets/page-size';
import type { Change } from './change-records';
import { ChangeDetailScreen } from './ChangeDetailScreen';
import { ChangesList, signalLine } from './ChangesList';
import { ChangesScreen } from './ChangesScreen';
import { IntelligenceAnalysis } from './IntelligenceAnalysis';
import { IntelligenceList } from './IntelligenceList';
import { IntelligenceScreen } from './IntelligenceScreen';
import { change, changeDetail, event, uuid } from '../test-support/change-fixtures';
import type { ApiRequest, NativeApiResponse } from '../api/host';

type Answer = NativeApiResponse | Promise<NativeApiResponse> | undefined;
let answers: ((request: ApiRequest, url: URL) => Answer)[];
let service: ReturnType<typeof installService>;

beforeEach(() => {
  answers = [];
  service = installService([(request, url) => answers.map((answer) => answer(request, url)).find(Boolean)]);
  URL.createObjectURL = vi.fn(() => 'blob:image');
  URL.revokeObjectURL = vi.fn();
  localStorage.clear();
});
afterEach(async () => {
  cleanup();
  await new Promise((resolve) => setTimeout(resolve, 60));
});

const when = (path: string, answer: (request: ApiRequest) => Answer) =>
  answers.push((request, url) =>
    url.pathname + url.search === path || url.pathname === path ? answer(request) : undefined,
  );
const titles = () => screen.getAllByRole('heading', { level: 2 }).map((heading) => heading.textContent);

describe('ChangesList', () => {
  test.each([
    [20, 20, true],
    [19, 20, false],
    [0, 20, false],
  ])('%i changes with limit %i: the "most recent" line shown is %s', (count, limit, shown) => {
    const changes = Array.from({ length: count }, (_, i) => change(i)) as Change[];
    render(<ChangesList changes={changes} limit={limit} onOpenChange={() => undefined} />);
    expect(screen.queryByText(`Showing the ${limit} most recent changes.`) !== null).toBe(shown);
    if (count === 0) expect(screen.getByText('No retained changes yet.')).toBeInTheDocument();
  });

  test.each([
    [{ country: 'DE', facets: ['text'] }, 'From DE · Text changed'],
    [{ country: '', facets: ['http_status', 'text'] }, 'Text changed · HTTP 200 → 200'],
    [{ country: null, facets: [] }, ''],
  ])('signal line of %j', (overrides, line) => {
    expect(signalLine(change(1, overrides) as Change)).toBe(line);
  });
});

describe('ChangesScreen', () => {
  test("after a switch of organization the earlier organization's changes are gone while the new ones load", async () => {
    let replies = 0;
    when('/v1/changes?limit=20', () =>
      ++replies === 1
        ? reply(200, { changes: [change(1, { canonicalUrl: 'https://earlier.example/' })], limit: 20 })
        : new Promise(() => undefined),
    );
    const screenFor = (key: string) => (
      <OrganizationKeyContext.Provider value={key}>
        <ChangesScreen onOpenChange={() => undefined} />
      </OrganizationKeyContext.Provider>
    );
    const { rerender } = render(screenFor('signed-in'));
    await screen.findByText('https://earlier.example/');
    rerender(screenFor('organization-2'));
    expect(screen.queryByText('https://earlier.example/')).toBeNull();
    expect(screen.getByText('Loading changes…')).toBeInTheDocument();
    await waitFor(() => expect(replies).toBe(2));
  });
});

describe('CompanyChangesScreen', () => {
  test("a switch of company asks with that company's stored page size and never shows the previous company's changes", async () => {
    savePageSize(`company-changes:${uuid(1)}`, 10);
    savePageSize(`company-changes:${uuid(2)}`, 50);
    let releaseSecond: (() => void) | undefined;
    for (const n of [1, 2]) {
      when(`/v1/companies/${uuid(n)}`, () =>
        reply(200, { company: { id: uuid(n), name: `Company ${n}`, createdAt: 'x', updatedAt: 'y' } }),
      );
    }
    when(`/v1/companies/${uuid(1)}/changes?limit=10`, () =>
      reply(200, { changes: [change(1, { canonicalUrl: 'https://first.example/' })], limit: 10 }),
    );
    when(
      `/v1/companies/${uuid(2)}/changes?limit=50`,
      () =>
        new Promise(
          (resolve) =>
            (releaseSecond = () =>
              resolve(reply(200, { changes: [change(2, { canonicalUrl: 'https://second.example/' })], limit: 50 }))),
        ),
    );
    const props = { onCompany: () => undefined, onOpenChange: () => undefined };
    const { rerender } = render(<CompanyChangesScreen companyId={uuid(1)} {...props} />);
    await screen.findByText('https://first.example/');
    expect(screen.getByRole('heading', { name: 'Company 1', level: 1 })).toBeInTheDocument();

    rerender(<CompanyChangesScreen companyId={uuid(2)} {...props} />);
    expect(screen.queryByText('https://first.example/')).toBeNull();
    expect(screen.getByText('Loading changes…')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Changes', level: 1 })).toBeInTheDocument();
    await waitFor(() => expect(releaseSecond).toBeDefined());
    releaseSecond!();
    await screen.findByText('https://second.example/');
    const asked = service.paths().filter((path) => path.includes('/changes?'));
    expect(asked).toEqual([`/v1/companies/${uuid(1)}/changes?limit=10`, `/v1/companies/${uuid(2)}/changes?limit=50`]);
  });

  test('a failure of the company decides the message when it fails first', async () => {
    when(`/v1/companies/${uuid(1)}`, () => reply(404, { error: 'nf', message: 'No such company.' }));
    when(`/v1/companies/${uuid(1)}/changes`, () => new Promise(() => undefined));
    render(<CompanyChangesScreen companyId={uuid(1)} onCompany={() => undefined} onOpenChange={() => undefined} />);
    expect(await screen.findByRole('alert')).toHaveTextContent('No such company.');
  });
});

describe('ChangeDetailScreen', () => {
  const detailPath = `/v1/changes/${uuid(101)}`;
  const open = () =>
    render(<ChangeDetailScreen changeId={uuid(101)} onChanges={() => undefined} onOpenCompany={() => undefined} />);

  test('shows the change; a refused screenshot fails only its own figure; views are reported', async () => {
    when(detailPath, () => reply(200, { change: changeDetail() }));
    when(`/v1/observations/${uuid(301)}/artifacts/screenshot`, () => reply(404, { error: 'nf', message: 'Gone.' }));
    when(`/v1/observations/${uuid(302)}/artifacts/screenshot`, () => png());
    open();
    const shots = await screen.findByRole('region', { name: 'Before and after screenshots' });
    await within(shots).findByText('The screenshot could not be loaded.');
    expect(within(shots).getAllByText('The screenshot could not be loaded.')).toHaveLength(1);
    const after = within(shots).getByRole('img', { name: 'After screenshot of https://northwind.example/page-1' });
    expect(screen.queryByText('Gone.')).toBeNull();

    const diff = screen.getByRole('region', { name: 'Stored text diff' });
    expect([...diff.querySelectorAll('.diff-line')].map((line) => line.className)).toEqual([
      'diff-line diff-meta',
      'diff-line diff-meta',
      'diff-line diff-meta',
      'diff-line diff-remove',
      'diff-line diff-add',
    ]);
    expect(diff.querySelector('pre')!.textContent).toBe('--- before\n+++ after\n@@ -1 +1 @@\n-Old plan\n+New plan\n');
    expect(screen.getByText('HTTP status changed from 200 to 404.')).toBeInTheDocument();
    expect(screen.getByRole('region', { name: 'Structured changes' })).toHaveTextContent('“Plans” → “Pricing”');
    expect(screen.getByText('Additional structured changes were omitted.')).toBeInTheDocument();
    expect(screen.getByRole('region', { name: 'Intelligence' })).toHaveTextContent('Analysis complete.');
    expect(screen.getAllByRole('button', { name: 'Evidence package' })).toHaveLength(2);

    // The after screenshot counts as viewed once it is drawn, not when its bytes arrive.
    await act(() => new Promise((resolve) => setTimeout(resolve, 30)));
    expect(service.events.some(([type]) => type === 'evidence_viewed')).toBe(false);
    fireEvent.load(after);
    await waitFor(() =>
      expect(service.events.map(([type, record]) => `${type} ${record.event_id}`)).toEqual(
        expect.arrayContaining([
          `change_viewed change_viewed:${uuid(101)}`,
          `intelligence_viewed intelligence_viewed:${uuid(101)}`,
          `evidence_viewed evidence_viewed:${uuid(302)}`,
        ]),
      ),
    );
    expect(service.events.some(([, record]) => record.event_id === `evidence_viewed:${uuid(301)}`)).toBe(false);
  });

  test.each([
    [
      'an algorithm version other than "1"',
      { structuredChanges: { algorithmVersion: '2', bounded: false, facts: [] } },
    ],
    ['an unknown interpretation', { intelligence: { interpretation: 'thinking', events: [] } }],
    ['an unknown facet', { facets: ['color'] }],
  ])('a reply with %s fails as a whole with the validator message', async (_label, overrides) => {
    when(detailPath, () => reply(200, { change: changeDetail(overrides) }));
    open();
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).not.toBe('');
    expect(screen.queryByRole('region', { name: 'Stored text diff' })).toBeNull();
  });

  test('no structured section for null; the evidence package downloads under its name and reports the download', async () => {
    when(detailPath, () => reply(200, { change: changeDetail({ structuredChanges: null }) }));
    when(`/v1/observations/${uuid(302)}/package`, () =>
      reply(200, undefined, { contentType: 'application/zip', bodyBase64: 'UEsFBg==' }),
    );
    answers.push(() => png());
    open();
    await screen.findByRole('region', { name: 'Download evidence' });
    expect(screen.queryByRole('region', { name: 'Structured changes' })).toBeNull();
    fireEvent.click(screen.getAllByRole('button', { name: 'Evidence package' })[1]);
    await waitFor(() =>
      expect(service.saved).toEqual([{ filename: `evidence-${uuid(302)}.zip`, bodyBase64: 'UEsFBg==' }]),
    );
    expect(service.events.map(([, record]) => record.event_id)).toContain(`evidence_downloaded:${uuid(302)}:package`);
  });
});

describe('intelligence', () => {
  test('the feed sorts by the instant of createdAt: offsets and fraction digits, ties by importance, unparsable last', () => {
    const events = [
      event(1, { createdAt: 'soon', importance: 'critical' }),
      event(2, { createdAt: '2026-03-04T10:00:00Z', importance: 'interesting' }),
      // The same instant as event 2, written with another offset: a string sort would put it first.
      event(3, { createdAt: '2026-03-04T12:00:00+02:00', importance: 'critical' }),
      event(4, { createdAt: '2026-03-04T10:00:00.5Z', importance: 'interesting' }),
      event(5, { createdAt: '2026-03-04T09:30:00-01:00', importance: 'other' }),
    ];
    render(<IntelligenceList events={events as never} limit={5} onOpenChange={() => undefined} />);
    expect(titles()).toEqual(['Reading 5', 'Reading 4', 'Reading 3', 'Reading 2', 'Reading 1']);
    expect(screen.getByText('Showing the 5 most recent events.')).toBeInTheDocument();
  });

  test.each([
    ['current', [], ['Analysis complete.', 'This change has no product interpretation.'], []],
    [
      'pending',
      [
        event(1, { importance: 'other' }),
        event(2, { importance: 'important' }),
        event(3, { importance: 'critical', deterministic: true }),
      ],
      ['Queued for analysis.'],
      ['Reading 3', 'Reading 2', 'Reading 1'],
    ],
  ])('an analysis that is %s', (interpretation, events, texts, order) => {
    render(<IntelligenceAnalysis intelligence={{ interpretation, events } as never} />);
    for (const text of texts) expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.queryAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(order);
    if (order.length) {
      expect(screen.getByText('Critical')).toHaveClass('importance', 'importance-critical');
      expect(
        screen.getByText('This reading records the structured comparison. It does not infer business significance.'),
      ).toBeInTheDocument();
    }
  });

  test('the feed screen asks for its stored page size with a JSON accept header and reports the view', async () => {
    savePageSize('intelligence', 15);
    when('/v1/intelligence?limit=15', () => reply(200, { events: [event(1)], limit: 15 }));
    const onOpenChange = vi.fn();
    render(<IntelligenceScreen onOpenChange={onOpenChange} />);
    fireEvent.click(await screen.findByRole('button', { name: 'View evidence' }));
    expect(onOpenChange).toHaveBeenCalledWith(uuid(101));
    expect(service.requests[0].headers).toContainEqual(['accept', 'application/json']);
    expect(screen.getByRole('link', { name: 'About Intelligence' })).toHaveAttribute(
      'href',
      '/help/what-intelligence-analyzes',
    );
    await waitFor(() =>
      expect(service.events.map(([, record]) => record.event_id)).toContain('intelligence_viewed:feed'),
    );
  });
});
