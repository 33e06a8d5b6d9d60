import * as v from 'valibot';
import { apiFetch } from '../api/client';
import { errorMessageFrom } from '../api/errors';
import type { RequestOptions } from '../api/send-request';
import {
  memberReply,
  watchlistDetailReply,
  watchlistListReply,
  watchlistReply,
  type Watchlist,
  type WatchlistDetail,
  type WatchlistFields,
  type WatchlistMember,
  type WatchlistSummary,
} from './watchlist-records';

export class WatchlistsRequestError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
    this.name = 'WatchlistsRequestError';
  }
}

const watchlistPath = (id: string) => `/v1/watchlists/${encodeURIComponent(id)}`;
const jsonBody = (method: string, body: unknown): RequestOptions => ({
  method,
  headers: { 'content-type': 'application/json' },
  body: JSON.stringify(body),
});

// One request: a reply outside 2xx throws with the service's message or the fallback, and a 2xx
// reply that is not the expected record throws the fallback rather than the validator's words.
async function request<T>(
  path: string,
  options: RequestOptions,
  fallback: string,
  schema: v.GenericSchema<unknown, T> | null,
): Promise<T> {
  const response = await apiFetch(path, options);
  let body: unknown = null;
  try {
    body = response.json();
  } catch {
    body = null;
  }
  if (!response.ok) throw new WatchlistsRequestError(errorMessageFrom(body, fallback), response.status);
  if (schema === null) return undefined as T;
  const parsed = v.safeParse(schema, body);
  if (!parsed.success) throw new WatchlistsRequestError(fallback, response.status);
  return parsed.output;
}

export async function listWatchlists(signal?: AbortSignal): Promise<WatchlistSummary[]> {
  return (await request('/v1/watchlists', { signal }, 'Watchlists could not be loaded.', watchlistListReply)).watchlists;
}

export async function createWatchlist(fields: WatchlistFields): Promise<Watchlist> {
  const options = jsonBody('POST', { name: fields.name, description: fields.description });
  return (await request('/v1/watchlists', options, 'The watchlist could not be created.', watchlistReply)).watchlist;
}

export function getWatchlist(watchlistId: string, signal?: AbortSignal): Promise<WatchlistDetail> {
  return request(watchlistPath(watchlistId), { signal }, 'The watchlist could not be loaded.', watchlistDetailReply);
}

export async function updateWatchlist(watchlistId: string, fields: WatchlistFields): Promise<Watchlist> {
  const options = jsonBody('PATCH', { name: fields.name, description: fields.description });
  return (await request(watchlistPath(watchlistId), options, 'The watchlist could not be saved.', watchlistReply))
    .watchlist;
}

// Any 2xx counts: a 200 with a body still means the service removed it, and treating it as a
// failure would leave the user looking at something that no longer exists.
export function deleteWatchlist(watchlistId: string): Promise<void> {
  return request(watchlistPath(watchlistId), { method: 'DELETE' }, 'The watchlist could not be deleted.', null);
}

export async function addWatchlistMember(watchlistId: string, companyId: string): Promise<WatchlistMember> {
  const options = jsonBody('POST', { companyId });
  return (await request(`${watchlistPath(watchlistId)}/members`, options, 'The company could not be added.', memberReply))
    .member;
}

export function removeWatchlistMember(watchlistId: string, companyId: string): Promise<void> {
  const path = `${watchlistPath(watchlistId)}/members/${encodeURIComponent(companyId)}`;
  return request(path, { method: 'DELETE' }, 'The company could not be removed.', null);
}
