import type { StructuredFact } from './change-records';

// Texts that summarise a change, shared by every screen that shows one.

interface FacetSource {
  facets: readonly string[];
  before: { httpStatus: number };
  after: { httpStatus: number };
}

// Always in this order, whatever order the service lists the facets in.
export function facetSummary(change: FacetSource): string[] {
  const texts: string[] = [];
  if (change.facets.includes('text')) texts.push('Text changed');
  if (change.facets.includes('http_status'))
    texts.push(`HTTP ${change.before.httpStatus} → ${change.after.httpStatus}`);
  if (change.facets.includes('final_url')) texts.push('Final URL changed');
  return texts;
}

export type DiffKind = 'meta' | 'add' | 'remove' | 'context';
export interface DiffLine {
  text: string;
  kind: DiffKind;
}

function diffKind(line: string): DiffKind {
  if (line.startsWith('--- ') || line.startsWith('+++ ') || line.startsWith('@@')) return 'meta';
  if (line.startsWith('+')) return 'add';
  if (line.startsWith('-')) return 'remove';
  return 'context';
}

export function diffLines(unifiedDiff: string): DiffLine[] {
  const pieces = unifiedDiff.split('\n');
  if (pieces[pieces.length - 1] === '') pieces.pop();
  return pieces.map((text) => ({ text, kind: diffKind(text) }));
}

const factLabels: Record<StructuredFact['kind'], string> = {
  document_title: 'Title',
  h1: 'H1',
  h2: 'H2',
  primary_action: 'Primary action',
  navigation: 'Navigation',
};

const quoted = (value: string | null) => `“${value ?? ''}”`;
const bare = (address: string | null) => (address ? address : '“”');
const withAddress = (text: string, address: string | null) => (address ? `${text} ${address}` : text);

function factDetail(fact: StructuredFact): string {
  switch (fact.change) {
    case 'added':
      return withAddress(`Added ${quoted(fact.after)}`, fact.afterHref);
    case 'removed':
      return withAddress(`Removed ${quoted(fact.before)}`, fact.beforeHref);
    case 'destination_changed':
      return `${quoted(fact.before)} ${bare(fact.beforeHref)} → ${bare(fact.afterHref)}`;
    case 'label_changed':
      return withAddress(`${quoted(fact.before)} → ${quoted(fact.after)}`, fact.afterHref);
    case 'changed':
      return `${quoted(fact.before)} → ${quoted(fact.after)}`;
  }
}

export function structuredFactLines(facts: readonly StructuredFact[]): { label: string; detail: string }[] {
  return facts.map((fact) => ({ label: factLabels[fact.kind], detail: factDetail(fact) }));
}
