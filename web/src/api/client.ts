import { bytesToBase64 } from './base64';
import { clearClientCaches } from './caches';
import { ApiError, errorMessageFrom } from './errors';
import { getHostHooks } from './host-hooks';
import type { ServiceResponse } from './response';
import { sendRequest, type RequestOptions } from './send-request';
import { getApiBase, setCurrentWorkspaceId } from './session';
import { abandonInFlightGets, sharedGet } from './shared-get';

// The request layer screens use: every service request of the interface goes through here.

export interface FetchOptions extends RequestOptions {
  // A GET that must not join one already in flight: the reload after an action has to see the
  // action's effect, which a request that started before it may not.
  fresh?: boolean;
}

export function apiFetch(address: string, options: FetchOptions = {}): Promise<ServiceResponse> {
  const apiBase = getApiBase();
  const full = apiBase !== null && address.startsWith('/') ? apiBase + address : address;
  const method = (options.method ?? 'GET').toUpperCase();
  const hasBody = options.body !== undefined && options.body !== null;
  const { fresh, ...request } = options;
  return method === 'GET' && !hasBody && !fresh ? sharedGet(full, request) : sendRequest(full, request);
}

function jsonOrNull(response: ServiceResponse): unknown {
  try {
    return response.json();
  } catch {
    return null;
  }
}

export async function requestJson(address: string, options: FetchOptions, fallback: string): Promise<unknown> {
  const response = await apiFetch(address, options);
  const body = jsonOrNull(response);
  if (!response.ok) throw new ApiError(errorMessageFrom(body, fallback), response.status);
  return body;
}

export function resetClientState(): void {
  abandonInFlightGets();
  setCurrentWorkspaceId(null);
  clearClientCaches();
}

export interface DownloadOptions {
  // Runs once the file's bytes have arrived, before they are saved (evidence downloads report
  // their analytics event here, so a failed save still counts).
  beforeSave?: () => void;
}

export async function downloadApiFile(address: string, filename: string, options: DownloadOptions = {}): Promise<void> {
  const response = await apiFetch(address);
  if (!response.ok) throw new Error(errorMessageFrom(jsonOrNull(response), 'The download could not be completed.'));
  const bytes = response.bytes();
  options.beforeSave?.();
  const hooks = getHostHooks();
  if (!hooks) throw new Error('Downloads are not available.');
  await hooks.saveDownload(filename, bytesToBase64(bytes));
}
