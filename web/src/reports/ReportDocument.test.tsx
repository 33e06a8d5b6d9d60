import { cleanup, render, screen, within } from '@testing-library/preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import * as v from 'valibot';
import { reportRecord, uuid } from '../test-support/report-fixtures';
import { reportSchema } from './report-records';
import { ReportDocument } from './ReportDocument';

afterEach(cleanup);

const days = (count: number, value = 0) =>
  Array.from({ length: count }, (_, i) => ({
    date: `2026-${String(1 + Math.floor(i / 28)).padStart(2, '0')}-${String((i % 28) + 1).padStart(2, '0')}`,
    checks: value,
    changes: 0,
  }));

function show(overrides: Record<string, unknown>) {
  const onOpenChange = vi.fn();
  const report = v.parse(reportSchema, reportRecord(overrides));
  const view = render(<ReportDocument report={report} onOpenChange={onOpenChange} onEvidenceError={vi.fn()} />);
  return { ...view, onOpenChange };
}

const finding = (n: number, importance: string, deterministic = true) => ({
  id: uuid(n),
  category: 'pricing',
  importance,
  title: `Finding ${n}`,
  summary: 'Summary',
  analysis: 'Analysis',
  confidence: 'high',
  deterministic,
});

const change = (n: number, overrides: Record<string, unknown> = {}) => ({
  id: uuid(n),
  createdAt: '2026-03-06T12:00:00Z',
  canonicalUrl: `https://example.com/${n}`,
  companies: [],
  facets: ['final_url', 'http_status'],
  category: null,
  importance: null,
  title: null,
  findings: [],
  beforeObservationId: 'a',
  afterObservationId: 'b',
  beforeHttpStatus: 200,
  afterHttpStatus: 404,
  evidenceAvailable: true,
  ...overrides,
});

describe('monitoring activity', () => {
  test.each([
    [31, true, ['Jan 1', 'Jan 8', 'Jan 15', 'Jan 22', 'Feb 1', 'Feb 3']],
    [14, true, null],
    [32, false, null],
    [0, false, null],
  ])('%i days: chart %s', (count, chart, labels) => {
    const { container } = show({ days: days(count, 5) });
    expect(screen.queryByRole('img', { name: 'Checks and changes by day' }) !== null).toBe(chart);
    const table = container.querySelector('.report-day-table')!;
    expect(table.classList.contains('report-print-only')).toBe(chart);
    const shown = [...container.querySelectorAll('.report-chart-label')].map((l) => l.textContent).filter(Boolean);
    if (labels) expect(shown).toEqual(labels);
    if (count === 14) expect(shown).toHaveLength(14);
  });

  test('bars are sized against the largest count, and all zero counts give zero heights', () => {
    const { container, unmount } = show({ days: [{ date: '2026-03-01', checks: 40, changes: 10 }] });
    const heights = () => [...container.querySelectorAll<HTMLElement>('.report-bar')].map((bar) => bar.style.height);
    expect(heights()).toEqual(['100%', '25%']);
    unmount();
    const zero = show({ days: days(3) });
    expect([...zero.container.querySelectorAll<HTMLElement>('.report-bar')].map((bar) => bar.style.height)).toEqual(
      Array(6).fill('0%'),
    );
  });
});

describe('changes', () => {
  test('findings in importance order, the classification line only with a title, and evidence by retention', () => {
    const { onOpenChange } = show({
      changes: [
        change(1, {
          companies: [
            { id: uuid(50), name: 'Northwind' },
            { id: uuid(51), name: 'Contoso' },
          ],
          findings: [finding(11, 'other'), finding(12, 'interesting', false), finding(13, 'critical')],
        }),
        change(2, { importance: 'important', category: 'cta', title: 'Button renamed', evidenceAvailable: false }),
        change(3),
      ],
    });
    const rows = screen.getAllByRole('listitem').filter((item) => item.classList.contains('report-row'));
    expect(within(rows[0]).getByText('Northwind, Contoso')).toBeInTheDocument();
    expect(within(rows[0]).getByText('HTTP 200 → 404 · Final URL changed')).toBeInTheDocument();
    const findingTitles = [...rows[0].querySelectorAll('.report-finding > p:first-child')].map((p) => p.textContent);
    expect(findingTitles).toEqual([
      'Critical · Pricing · Finding 13 · Observed change',
      'Interesting · Pricing · Finding 12 · AI interpretation',
      'other · Pricing · Finding 11 · Observed change',
    ]);
    expect(within(rows[1]).getByText('Monitored page')).toBeInTheDocument();
    expect(within(rows[1]).getByText('· CTA · Button renamed', { exact: false }).textContent).toBe(
      'Important · CTA · Button renamed',
    );
    expect(within(rows[1]).getByText('Evidence is outside the retention window.')).toBeInTheDocument();
    expect(rows[2].querySelectorAll('p')).toHaveLength(4);
    within(rows[0]).getByRole('button', { name: 'View evidence' }).click();
    expect(onOpenChange).toHaveBeenCalledWith(uuid(1));
  });

  test('cut lists say how much is shown, with en-US grouping', () => {
    show({
      changes: [change(1)],
      summary: { ...reportRecord().summary, changesDetected: 1500 },
      truncation: { changes: true, intelligence: false, geographic: false, limit: 1000 },
    });
    expect(screen.getByText('Showing 1 of 1,500 changes.')).toBeInTheDocument();
    expect(
      screen.getByText(
        'A listed section includes the first 1,000 rows. Later rows were omitted. Summary counts include every matching row.',
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('No intelligence findings in this period.')).toBeInTheDocument();
  });
});
