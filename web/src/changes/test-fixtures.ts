// Records and a routed stand-in service for this area's tests.
import { vi } from 'vitest';
import { resetClientState } from '../api/client';
import { setHostHooks } from '../api/host-hooks';
import { setNativeSender, setTokenGetter, type ApiRequest, type NativeApiResponse } from '../api/send-request';
import { setApiBase } from '../api/session';
import { reply } from '../test-support/fake-native';

export const uuid = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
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
        beforeSha256: 'a', afterSha256: 'b', normalizedBeforeSha256: 'c', normalizedAfterSha256: 'd',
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

export type Route = (request: ApiRequest, url: URL) => NativeApiResponse | Promise<NativeApiResponse> | undefined;

// A stand-in service: each request goes to the first route that answers it, else 404. Returns
// the request log, the saved downloads and the analytics events reported.
export function installService(routes: Route[]) {
  resetClientState();
  sessionStorage.clear();
  setApiBase('https://api.example.test');
  setTokenGetter(async () => 'token');
  const requests: ApiRequest[] = [];
  const saved: { filename: string; bodyBase64: string }[] = [];
  const events: [string, { event_id: string; action: string | null; outcome: string | null }][] = [];
  window.tallykit = { track: (type, record) => events.push([type, record]) };
  setNativeSender(async (request) => {
    requests.push(request);
    const url = new URL(request.url);
    for (const route of routes) {
      const answer = await route(request, url);
      if (answer) return answer;
    }
    return reply(404, { error: 'not_found', message: 'No such thing.' });
  });
  const saveDownload = vi.fn(async (filename: string, bodyBase64: string) => {
    saved.push({ filename, bodyBase64 });
  });
  setHostHooks({ openExternal: async () => undefined, saveDownload });
  return { requests, saved, events, paths: () => requests.map((r) => new URL(r.url).pathname + new URL(r.url).search) };
}

export const png = () => reply(200, undefined, { contentType: 'image/png', bodyBase64: 'iVBORw0KGgo=' });
