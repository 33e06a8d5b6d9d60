import { base64ToBytes, bytesToBase64 } from './base64';
import { clearClientCaches } from './caches';
import { ApiError, cancellation, errorMessageFrom } from './errors';
import { makeResponse, statusHasBody, type ServiceResponse } from './response';
import { isUuidText } from './uuid';
import { track } from '../analytics/track';

export interface ApiRequest {
  method: string;
  url: string;
  headers: [string, string][];
  body?: string;
}

// The body comes as base64 text, or for large bodies as bytes (the native side leaves the text
// out then, since a long string through the bridge is several times slower than the bytes).
export type NativeApiResponse = {
  status: number;
  contentType: string;
  workspaceId: string | null;
} & ({ bodyBase64: string } | { body: Uint8Array });

export type TokenGetter = () => Promise<string | null>;
export type NativeSender = (request: ApiRequest) => Promise<NativeApiResponse>;
export interface HostHooks {
  openExternal: (url: string) => Promise<void>;
  saveDownload: (filename: string, bodyBase64: string) => Promise<void>;
}

export type HeaderInit = Record<string, string> | [string, string][] | Headers;

export interface RequestOptions {
  method?: string;
  headers?: HeaderInit;
  body?: string | null;
  signal?: AbortSignal;
}

let tokenGetter: TokenGetter | null = null;
let apiBase: string | null = null;
let nativeSender: NativeSender | null = null;
let workspaceId: string | null = null;
let hostHooks: HostHooks | null = null;

export function setTokenGetter(getter: TokenGetter | null): void {
  tokenGetter = getter;
}

export function setApiBase(address: string | null | undefined): void {
  apiBase = address ? address.replace(/\/$/, '') : null;
}

export function getApiBase(): string | null {
  return apiBase;
}

export function setNativeSender(sender: NativeSender | null): void {
  nativeSender = sender;
}

export function setHostHooks(hooks: HostHooks | null): void {
  hostHooks = hooks;
}

export function getHostHooks(): HostHooks | null {
  return hostHooks;
}

export function currentWorkspaceId(): string | null {
  return workspaceId;
}

function throwIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw cancellation();
}

function headerPairs(init: HeaderInit | undefined): Map<string, string> {
  const headers = new Map<string, string>();
  if (!init) return headers;
  const entries =
    init instanceof Headers ? [...init.entries()] : Array.isArray(init) ? init : Object.entries(init);
  for (const [name, value] of entries) headers.set(name.toLowerCase(), String(value));
  return headers;
}

const visitorPattern = /^v_[A-Za-z0-9]{6,64}$/;
const sessionPattern = /^s_[A-Za-z0-9]{6,64}$/;

// The tracker leaves its ids in local storage; a session entry that is not JSON means the
// storage is not what we expect, so neither id is sent.
function analyticsIds(): { visitor: string | null; session: string | null } {
  try {
    const storage = window.localStorage;
    const visitorText = storage.getItem('tk_vid');
    const sessionText = storage.getItem('tk_sid');
    const sessionRecord: unknown = sessionText === null ? null : JSON.parse(sessionText);
    const sessionId =
      typeof sessionRecord === 'object' && sessionRecord !== null ? (sessionRecord as { id?: unknown }).id : null;
    return {
      visitor: visitorText !== null && visitorPattern.test(visitorText) ? visitorText : null,
      session: typeof sessionId === 'string' && sessionPattern.test(sessionId) ? sessionId : null,
    };
  } catch {
    return { visitor: null, session: null };
  }
}

export async function sendRequest(address: string, options: RequestOptions = {}): Promise<ServiceResponse> {
  const { signal } = options;
  throwIfAborted(signal);
  const headers = headerPairs(options.headers);
  headers.set('x-quorvane-request', '1');
  const token = tokenGetter ? await tokenGetter() : null;
  throwIfAborted(signal);
  if (token) headers.set('authorization', `Bearer ${token}`);
  const ids = analyticsIds();
  if (ids.visitor) headers.set('x-tk-visitor', ids.visitor);
  if (ids.session) headers.set('x-tk-session', ids.session);
  if (!nativeSender) throw new Error('The API address is not configured.');
  const request: ApiRequest = {
    method: options.method ?? 'GET',
    url: address,
    headers: [...headers.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)),
  };
  if (typeof options.body === 'string') request.body = options.body;
  const reply = await nativeSender(request);
  throwIfAborted(signal);
  if (isUuidText(reply.workspaceId)) workspaceId = reply.workspaceId.toLowerCase();
  const bytes = !statusHasBody(reply.status)
    ? new Uint8Array(0)
    : 'body' in reply
      ? reply.body
      : base64ToBytes(reply.bodyBase64);
  return makeResponse(reply.status, reply.contentType || null, bytes);
}

interface SharedResult {
  status: number;
  contentType: string;
  bytes: Uint8Array;
}

interface SharedEntry {
  controller: AbortController;
  waiters: number;
  result: Promise<SharedResult>;
}

const inFlightGets = new Map<string, SharedEntry>();

function untilAborted<T>(work: Promise<T>, signal: AbortSignal | undefined): Promise<T> {
  if (!signal) return work;
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(cancellation());
    signal.addEventListener('abort', onAbort, { once: true });
    work.then(
      (value) => {
        signal.removeEventListener('abort', onAbort);
        resolve(value);
      },
      (failure) => {
        signal.removeEventListener('abort', onAbort);
        reject(failure);
      },
    );
  });
}

function startShared(address: string, options: RequestOptions): SharedEntry {
  const controller = new AbortController();
  const entry: SharedEntry = {
    controller,
    waiters: 0,
    result: sendRequest(address, { ...options, signal: controller.signal }).then((response) => ({
      status: response.status,
      contentType: response.contentType ?? '',
      bytes: response.bytes(),
    })),
  };
  const forget = () => {
    if (inFlightGets.get(address) === entry) inFlightGets.delete(address);
  };
  entry.result.then(forget, forget);
  inFlightGets.set(address, entry);
  return entry;
}

// Identical GETs in flight at the same moment share one native request; nothing is kept once
// it has completed. The release check waits a microtask so that a caller asking for the same
// address in the same task still finds the entry.
export async function sharedGet(address: string, options: RequestOptions = {}): Promise<ServiceResponse> {
  throwIfAborted(options.signal);
  const entry = inFlightGets.get(address) ?? startShared(address, options);
  entry.waiters += 1;
  try {
    const result = await untilAborted(entry.result, options.signal);
    return makeResponse(result.status, result.contentType || null, result.bytes.slice());
  } finally {
    entry.waiters -= 1;
    if (entry.waiters === 0) {
      queueMicrotask(() => {
        if (entry.waiters === 0 && inFlightGets.get(address) === entry) {
          entry.controller.abort();
          inFlightGets.delete(address);
        }
      });
    }
  }
}

export function abandonInFlightGets(): void {
  for (const entry of inFlightGets.values()) entry.controller.abort();
  inFlightGets.clear();
}

export function inFlightGetCount(): number {
  return inFlightGets.size;
}

export function apiFetch(address: string, options: RequestOptions = {}): Promise<ServiceResponse> {
  const full = apiBase !== null && address.startsWith('/') ? apiBase + address : address;
  const method = (options.method ?? 'GET').toUpperCase();
  const hasBody = options.body !== undefined && options.body !== null;
  return method === 'GET' && !hasBody ? sharedGet(full, options) : sendRequest(full, options);
}

function jsonOrNull(response: ServiceResponse): unknown {
  try {
    return response.json();
  } catch {
    return null;
  }
}

export async function requestJson(address: string, options: RequestOptions, fallback: string): Promise<unknown> {
  const response = await apiFetch(address, options);
  const body = jsonOrNull(response);
  if (!response.ok) throw new ApiError(errorMessageFrom(body, fallback), response.status);
  return body;
}

export function resetClientState(): void {
  abandonInFlightGets();
  workspaceId = null;
  clearClientCaches();
}

export async function openExternalUrl(address: string): Promise<void> {
  if (!hostHooks) throw new Error('Outside links are not available.');
  await hostHooks.openExternal(address);
}

const evidenceKinds: [string, string][] = [
  ['rendered_text', 'text'],
  ['replayable_source', 'source'],
  ['structured_extraction', 'extraction'],
  ['screenshot', 'screenshot'],
];

export function evidenceDownloadEventId(address: string): string | null {
  const owner = /\/(?:observations|geographic-captures)\/([^/?]+)/.exec(address);
  if (!owner || !(address.includes('/artifacts/') || address.includes('/package'))) return null;
  const kind = address.includes('/package')
    ? 'package'
    : (evidenceKinds.find(([marker]) => address.includes(marker))?.[1] ?? 'artifact');
  return `evidence_downloaded:${owner[1]}:${kind}`;
}

export async function downloadApiFile(address: string, filename: string): Promise<void> {
  const response = await apiFetch(address);
  if (!response.ok) throw new Error(errorMessageFrom(jsonOrNull(response), 'The download could not be completed.'));
  const bytes = response.bytes();
  const eventId = evidenceDownloadEventId(address);
  if (eventId) track('evidence_downloaded', { eventId, action: 'download_evidence', outcome: 'downloaded' });
  if (!hostHooks) throw new Error('Downloads are not available.');
  await hostHooks.saveDownload(filename, bytesToBase64(bytes));
}
