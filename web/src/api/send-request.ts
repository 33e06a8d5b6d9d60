import { isMarkingStartup, markStartup } from '../bridge/startup-marks';
import { analyticsIds } from './analytics-ids';
import { base64ToBytes } from './base64';
import { cancellation } from './errors';
import { currentHost, type ApiRequest } from './host';
import { makeResponse, statusHasBody, type ServiceResponse } from './response';
import { setCurrentWorkspaceId } from './session';
import { isUuidText } from './uuid';

export type HeaderInit = Record<string, string> | [string, string][] | Headers;

export interface RequestOptions {
  method?: string;
  headers?: HeaderInit;
  body?: string | null;
  signal?: AbortSignal;
}

export function throwIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw cancellation();
}

function headerPairs(init: HeaderInit | undefined): Map<string, string> {
  const headers = new Map<string, string>();
  if (!init) return headers;
  const entries = init instanceof Headers ? [...init.entries()] : Array.isArray(init) ? init : Object.entries(init);
  for (const [name, value] of entries) headers.set(name.toLowerCase(), String(value));
  return headers;
}

// The path of an address, without origin or query (names a request in the start-up marks).
function pathOf(address: string): string {
  return address.replace(/^[a-z][a-z0-9+.-]*:\/\/[^/]*/i, '').split(/[?#]/)[0];
}

// One service request over the bridge: the bearer token and analytics ids are attached here, and
// the workspace the service names in its reply becomes the current one.
export async function sendRequest(address: string, options: RequestOptions = {}): Promise<ServiceResponse> {
  const { signal } = options;
  throwIfAborted(signal);
  const headers = headerPairs(options.headers);
  headers.set('x-quorvane-request', '1');
  const step = isMarkingStartup() ? `${options.method ?? 'GET'} ${pathOf(address)}` : '';
  if (step) markStartup(`${step} started`);
  const { token: tokenOf, send } = currentHost();
  const token = await tokenOf();
  throwIfAborted(signal);
  if (step) markStartup(`${step} token received`);
  if (token) headers.set('authorization', `Bearer ${token}`);
  const ids = analyticsIds();
  if (ids.visitor) headers.set('x-tk-visitor', ids.visitor);
  if (ids.session) headers.set('x-tk-session', ids.session);
  if (!send) throw new Error('The API address is not configured.');
  const request: ApiRequest = {
    method: options.method ?? 'GET',
    url: address,
    headers: [...headers.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)),
  };
  if (typeof options.body === 'string') request.body = options.body;
  const reply = await send(request);
  if (step) markStartup(`${step} answered`);
  throwIfAborted(signal);
  if (isUuidText(reply.workspaceId)) setCurrentWorkspaceId(reply.workspaceId.toLowerCase());
  const bytes = !statusHasBody(reply.status)
    ? new Uint8Array(0)
    : 'body' in reply
      ? reply.body
      : base64ToBytes(reply.bodyBase64);
  return makeResponse(reply.status, reply.contentType || null, bytes);
}
