// The stand-in service the screen tests share: the request layer set up against a test API base,
// every request routed to the test's answers and logged, downloads and analytics events recorded.
import { vi } from 'vitest';
import { resetClientState } from '../api/client';
import type { ApiRequest, NativeApiResponse } from '../api/host';
import { reply } from './fake-native';
import { connectTestHost } from './test-host';

export type Route = (request: ApiRequest, url: URL) => NativeApiResponse | Promise<NativeApiResponse> | undefined;

// A stand-in service: each request goes to the first route that answers it, else 404. Returns
// the request log, the saved downloads and the analytics events reported.
export function installService(routes: Route[]) {
  resetClientState();
  sessionStorage.clear();
  const requests: ApiRequest[] = [];
  const saved: { filename: string; bodyBase64: string }[] = [];
  const events: [string, { event_id: string; action: string | null; outcome: string | null }][] = [];
  window.tallykit = { track: (type, record) => events.push([type, record]) };
  const send = async (request: ApiRequest) => {
    requests.push(request);
    const url = new URL(request.url);
    for (const route of routes) {
      const answer = await route(request, url);
      if (answer) return answer;
    }
    return reply(404, { error: 'not_found', message: 'No such thing.' });
  };
  const saveDownload = vi.fn(async (filename: string, bodyBase64: string) => {
    saved.push({ filename, bodyBase64 });
  });
  connectTestHost({ send, openExternal: async () => undefined, saveDownload });
  return { requests, saved, events, paths: () => requests.map((r) => new URL(r.url).pathname + new URL(r.url).search) };
}

export const png = () => reply(200, undefined, { contentType: 'image/png', bodyBase64: 'iVBORw0KGgo=' });
