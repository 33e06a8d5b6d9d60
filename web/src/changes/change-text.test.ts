import { describe, expect, test } from 'vitest';
import { screenshotPath } from '../api/evidence-paths';
import { formatDate, formatDateTime } from '../format/date-time';
import type { StructuredFact } from './change-records';
import { diffLines, facetSummary, structuredFactLines } from './change-text';
import { exportPath } from './ExportLinks';
import {
  categoryLabel,
  confidenceLabel,
  importanceLabel,
  importanceRank,
  interpretationText,
} from './intelligence-labels';

const statuses = { before: { httpStatus: 200 }, after: { httpStatus: 404 } };

describe('facetSummary', () => {
  test.each([
    [
      ['final_url', 'text'],
      ['Text changed', 'Final URL changed'],
    ],
    [
      ['http_status', 'final_url', 'text'],
      ['Text changed', 'HTTP 200 → 404', 'Final URL changed'],
    ],
    [['http_status'], ['HTTP 200 → 404']],
    [[], []],
  ])('%j gives %j', (facets, texts) => {
    expect(facetSummary({ facets, ...statuses })).toEqual(texts);
  });
});

describe('diffLines', () => {
  test('headers, hunk, removed and added lines; the final line feed adds no line', () => {
    expect(diffLines('--- a\n+++ b\n@@ -1 +1 @@\n-old\n+new\n')).toEqual([
      { text: '--- a', kind: 'meta' },
      { text: '+++ b', kind: 'meta' },
      { text: '@@ -1 +1 @@', kind: 'meta' },
      { text: '-old', kind: 'remove' },
      { text: '+new', kind: 'add' },
    ]);
  });

  test.each([
    ['--- x', 'meta'],
    ['---x', 'remove'],
    ['+++x', 'add'],
    ['@@ only', 'meta'],
    [' kept', 'context'],
    ['', 'context'],
    ['plain', 'context'],
  ])('%j is %s', (line, kind) => {
    expect(diffLines(`${line}\nend`)[0]).toEqual({ text: line, kind });
  });

  test('an empty line inside the diff is kept; only the last empty piece goes', () => {
    expect(diffLines('a\n\nb').map((line) => line.text)).toEqual(['a', '', 'b']);
    expect(diffLines('')).toEqual([]);
  });
});

describe('structuredFactLines', () => {
  const fact = (
    kind: StructuredFact['kind'],
    change: StructuredFact['change'],
    values: Partial<StructuredFact>,
  ): StructuredFact => ({
    kind,
    change,
    before: null,
    after: null,
    beforeHref: null,
    afterHref: null,
    ...values,
  });
  test.each([
    [fact('document_title', 'changed', { before: 'Old', after: 'New' }), 'Title', '“Old” → “New”'],
    [fact('h1', 'added', { after: 'Hello', afterHref: '/hi' }), 'H1', 'Added “Hello” /hi'],
    [fact('h2', 'added', { after: 'Hello', afterHref: '' }), 'H2', 'Added “Hello”'],
    [fact('primary_action', 'removed', { before: 'Buy', beforeHref: '/buy' }), 'Primary action', 'Removed “Buy” /buy'],
    [fact('navigation', 'removed', {}), 'Navigation', 'Removed “”'],
    [
      fact('navigation', 'destination_changed', { before: 'Pricing', beforeHref: '/pricing' }),
      'Navigation',
      '“Pricing” /pricing → “”',
    ],
    [
      fact('navigation', 'destination_changed', { before: 'Docs', beforeHref: '', afterHref: '/docs' }),
      'Navigation',
      '“Docs” “” → /docs',
    ],
    [
      fact('primary_action', 'label_changed', { before: 'Try', after: 'Start', afterHref: '/start' }),
      'Primary action',
      '“Try” → “Start” /start',
    ],
    [fact('primary_action', 'label_changed', { before: 'Try', after: null }), 'Primary action', '“Try” → “”'],
  ])('%j', (value, label, detail) => {
    expect(structuredFactLines([value])).toEqual([{ label, detail }]);
  });
});

describe('labels of intelligence readings', () => {
  test.each([
    ['customer_proof', 'Customer proof'],
    ['cta', 'CTA'],
    ['seo', 'SEO'],
    ['pricing', 'Pricing'],
    ['something_new', 'something_new'],
    ['constructor', 'constructor'],
  ])('category %s shows %s', (category, label) => expect(categoryLabel(category)).toBe(label));

  test.each([
    ['critical', 'Critical', 0],
    ['important', 'Important', 1],
    ['interesting', 'Interesting', 2],
    ['minor', 'minor', 3],
    ['Critical', 'Critical', 3],
  ])('importance %s shows %s with rank %i', (importance, label, rank) => {
    expect(importanceLabel(importance)).toBe(label);
    expect(importanceRank(importance)).toBe(rank);
  });

  test.each([
    ['low', 'Low'],
    ['medium', 'Medium'],
    ['high', 'High'],
    ['certain', 'certain'],
  ])('confidence %s shows %s', (confidence, label) => expect(confidenceLabel(confidence)).toBe(label));

  test.each([
    ['queued', 'Queued for analysis.'],
    ['pending', 'Queued for analysis.'],
    ['none', 'Analysis unavailable.'],
    ['provider_unavailable', 'Provider temporarily unavailable.'],
    ['failed', 'Analysis could not be completed.'],
  ] as const)('interpretation %s reads %s', (interpretation, text) =>
    expect(interpretationText(interpretation)).toBe(text),
  );
});

describe('paths and dates', () => {
  test.each([
    ['/v1/changes/export', 'csv', '/v1/changes/export?format=csv&limit=100'],
    [
      '/v1/companies/c/domains/h/changes/export?page=https%3A%2F%2Fh%2F',
      'json',
      '/v1/companies/c/domains/h/changes/export?page=https%3A%2F%2Fh%2F&format=json&limit=100',
    ],
  ] as const)('export of %s as %s', (path, format, expected) => expect(exportPath(path, format)).toBe(expected));

  test('screenshot path encodes the id', () => {
    expect(screenshotPath('a/b')).toBe('/v1/observations/a%2Fb/artifacts/screenshot');
  });

  test.each(['yesterday', '', '2026-13-45T99:00:00Z'])('the text %j is shown as it came', (text) => {
    expect(formatDateTime(text)).toBe(text);
    expect(formatDate(text)).toBe(text);
  });

  test('a date-time text is shown with date and time in the locale', () => {
    const shown = formatDateTime('2026-03-04T10:05:00Z');
    expect(shown).not.toBe('2026-03-04T10:05:00Z');
    expect(shown).toMatch(/2026/);
    expect(formatDate('2026-03-04T10:05:00Z')).toMatch(/2026/);
  });
});
