// Records of changes, readings and observations as the service sends them, for the tests.
import { uuid } from './uuid';

export { uuid };
export const companyA = { id: uuid(1), name: 'Northwind' };

export function change(n: number, overrides: Record<string, unknown> = {}) {
  return {
    id: uuid(100 + n),
    createdAt: '2026-03-04T10:00:00Z',
    canonicalTargetId: uuid(200 + n),
    canonicalUrl: `https://northwind.example/page-${n}`,
    companies: [companyA],
    facets: ['text'],
    country: null,
    before: { capturedAt: '2026-03-03T10:00:00Z', httpStatus: 200, finalUrl: 'https://northwind.example/a' },
    after: { capturedAt: '2026-03-04T10:00:00Z', httpStatus: 200, finalUrl: 'https://northwind.example/a' },
    ...overrides,
  };
}

export function observation(n: number, capturedAt: string) {
  return {
    id: uuid(300 + n),
    capturedAt,
    retainedAt: capturedAt,
    requestedUrl: 'https://northwind.example/pricing',
    finalUrl: `https://northwind.example/pricing-${n}`,
    httpStatus: 200 + n,
    contentHash: 'c',
    textHash: 't',
  };
}

export function event(n: number, overrides: Record<string, unknown> = {}) {
  return {
    id: uuid(400 + n),
    createdAt: '2026-03-04T10:00:00Z',
    changeId: uuid(101),
    canonicalTargetId: uuid(201),
    canonicalUrl: 'https://northwind.example/pricing',
    companies: [companyA],
    category: 'pricing',
    importance: 'important',
    title: `Reading ${n}`,
    summary: `Summary ${n}`,
    analysis: `Analysis ${n}`,
    confidence: 'high',
    deterministic: false,
    ...overrides,
  };
}

export function changeDetail(overrides: Record<string, unknown> = {}) {
  const { before, after, ...rest } = change(1, { facets: ['text', 'http_status'] });
  void before;
  void after;
  return {
    ...rest,
    differVersion: '3',
    noiseRuleVersion: '2',
    factualPayload: {
      text: {
        beforeSha256: 'a',
        afterSha256: 'b',
        normalizedBeforeSha256: 'c',
        normalizedAfterSha256: 'd',
        unifiedDiff: '--- before\n+++ after\n@@ -1 +1 @@\n-Old plan\n+New plan\n',
        truncated: false,
      },
      http_status: { before: 200, after: 404 },
    },
    structuredChanges: {
      algorithmVersion: '1',
      bounded: true,
      facts: [{ kind: 'h1', change: 'changed', before: 'Plans', after: 'Pricing', beforeHref: null, afterHref: null }],
    },
    before: observation(1, '2026-03-03T10:00:00Z'),
    after: observation(2, '2026-03-04T10:00:00Z'),
    intelligence: { interpretation: 'current', events: [event(1)] },
    ...overrides,
  };
}
