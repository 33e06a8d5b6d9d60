import { clearClientCaches } from './caches';
import type { ServiceResponse } from './response';
import { sendRequest, type RequestOptions } from './send-request';
import { currentHost } from './host';
import { setCurrentWorkspaceId } from './session';
import { abandonInFlightGets, sharedGet } from './shared-get';

// The request layer screens use: every service request of the interface goes through here, to the
// host the entry connected (./host.ts: the API address, the bridge, the token).

export interface FetchOptions extends RequestOptions {
  // A GET that must not join one already in flight: the reload after an action has to see the
  // action's effect, which a request that started before it may not.
  fresh?: boolean;
}

export function apiFetch(address: string, options: FetchOptions = {}): Promise<ServiceResponse> {
  const { apiBase } = currentHost();
  const full = apiBase !== null && address.startsWith('/') ? apiBase + address : address;
  const method = (options.method ?? 'GET').toUpperCase();
  const hasBody = options.body !== undefined && options.body !== null;
  const { fresh, ...request } = options;
  return method === 'GET' && !hasBody && !fresh ? sharedGet(full, request) : sendRequest(full, request);
}

export function resetClientState(): void {
  abandonInFlightGets();
  setCurrentWorkspaceId(null);
  clearClientCaches();
}

// The options of a request that sends `body` as JSON, or no body when it is undefined.
export function jsonRequest(method: string, body?: unknown): FetchOptions {
  return body === undefined
    ? { method }
    : { method, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };
}
