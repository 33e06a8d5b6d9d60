import * as v from 'valibot';
import { jsonRequest } from '../api/client';
import { fetchReply } from '../api/read-reply';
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

const watchlistPath = (id: string) => `/v1/watchlists/${encodeURIComponent(id)}`;
const jsonBody = (method: string, fields: WatchlistFields) =>
  jsonRequest(method, { name: fields.name, description: fields.description });

// One request: a refusal fails with the service's error record or the fallback, and a 2xx reply
// that is not the expected record with the fallback rather than the validator's words.
function request<T>(
  path: string,
  options: RequestOptions,
  fallback: string,
  schema?: v.GenericSchema<unknown, T>,
): Promise<T> {
  return fetchReply(path, options, { schema, fallback, serviceMessage: 'error-record', unreadable: fallback });
}

export async function listWatchlists(signal?: AbortSignal): Promise<WatchlistSummary[]> {
  return (await request('/v1/watchlists', { signal }, 'Watchlists could not be loaded.', watchlistListReply))
    .watchlists;
}

export async function createWatchlist(fields: WatchlistFields): Promise<Watchlist> {
  return (
    await request('/v1/watchlists', jsonBody('POST', fields), 'The watchlist could not be created.', watchlistReply)
  ).watchlist;
}

export function getWatchlist(watchlistId: string, signal?: AbortSignal): Promise<WatchlistDetail> {
  return request(watchlistPath(watchlistId), { signal }, 'The watchlist could not be loaded.', watchlistDetailReply);
}

export async function updateWatchlist(watchlistId: string, fields: WatchlistFields): Promise<Watchlist> {
  return (
    await request(
      watchlistPath(watchlistId),
      jsonBody('PATCH', fields),
      'The watchlist could not be saved.',
      watchlistReply,
    )
  ).watchlist;
}

// Any 2xx counts: a 200 with a body still means the service removed it, and treating it as a
// failure would leave the user looking at something that no longer exists.
export function deleteWatchlist(watchlistId: string): Promise<void> {
  return request(watchlistPath(watchlistId), { method: 'DELETE' }, 'The watchlist could not be deleted.');
}

export async function addWatchlistMember(watchlistId: string, companyId: string): Promise<WatchlistMember> {
  const options = jsonRequest('POST', { companyId });
  return (
    await request(`${watchlistPath(watchlistId)}/members`, options, 'The company could not be added.', memberReply)
  ).member;
}

export function removeWatchlistMember(watchlistId: string, companyId: string): Promise<void> {
  const path = `${watchlistPath(watchlistId)}/members/${encodeURIComponent(companyId)}`;
  return request(path, { method: 'DELETE' }, 'The company could not be removed.');
}
