import { errorRecordReading as reading, fetchReply } from '../api/read-reply';
import {
  changeDetailReplySchema,
  changeFeedSchema,
  intelligenceFeedSchema,
  type ChangeDetail,
  type ChangeFeed,
  type IntelligenceFeed,
} from './change-records';

// Requests of the change lists, one change and the intelligence feed; every reply is validated.

const listFallback = 'Changes could not be loaded.';
const encode = encodeURIComponent;

function feed(address: string, signal?: AbortSignal, fresh = false): Promise<ChangeFeed> {
  return fetchReply(address, { signal, fresh }, reading(changeFeedSchema, listFallback));
}

export function listWorkspaceChanges(limit: number, signal?: AbortSignal): Promise<ChangeFeed> {
  return feed(`/v1/changes?limit=${limit}`, signal);
}

export function listCompanyChanges(companyId: string, limit: number, signal?: AbortSignal): Promise<ChangeFeed> {
  return feed(`/v1/companies/${encode(companyId)}/changes?limit=${limit}`, signal);
}

export function listPageChanges(
  companyId: string,
  host: string,
  page: string,
  limit: number,
  signal?: AbortSignal,
  fresh = false,
): Promise<ChangeFeed> {
  const address = `/v1/companies/${encode(companyId)}/domains/${encode(host)}/changes?page=${encode(page)}&limit=${limit}`;
  return feed(address, signal, fresh);
}

export async function getChange(changeId: string, signal?: AbortSignal): Promise<ChangeDetail> {
  const fallback = 'The change could not be loaded.';
  return (await fetchReply(`/v1/changes/${encode(changeId)}`, { signal }, reading(changeDetailReplySchema, fallback)))
    .change;
}

export function listIntelligence(limit: number, signal?: AbortSignal): Promise<IntelligenceFeed> {
  const options = { headers: { accept: 'application/json' }, signal };
  return fetchReply(
    `/v1/intelligence?limit=${limit}`,
    options,
    reading(intelligenceFeedSchema, 'Intelligence could not be loaded.'),
  );
}
