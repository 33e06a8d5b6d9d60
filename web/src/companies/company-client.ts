import { jsonRequest } from '../api/client';
import { fetchReply, type ReplyReading } from '../api/read-reply';
import {
  companyListSchema,
  companyReplySchema,
  companyWithAccessSchema,
  domainListSchema,
  domainReplySchema,
  type Company,
  type CompanyList,
  type CompanyWithAccess,
  type Domain,
} from './company-records';

// Requests of the company endpoints. Every reply is validated; a mismatch fails with the
// validator's description of it, a refusal with the service's error record or the fallback.

export const companyApiPath = (companyId: string) => `/v1/companies/${encodeURIComponent(companyId)}`;

const record = <T>(schema: ReplyReading<T>['schema'], fallback: string, unreadable?: string): ReplyReading<T> => ({
  schema,
  fallback,
  serviceMessage: 'error-record',
  unreadable,
});

const listFallback = 'Companies could not be loaded.';

export function listCompanies(archived = false, signal?: AbortSignal): Promise<CompanyList> {
  const address = archived ? '/v1/companies?archived=true' : '/v1/companies';
  return fetchReply(address, { signal }, record(companyListSchema, listFallback));
}

// The workspace's active companies, for screens that only offer a choice of company; such a
// screen says its fallback for a reply it cannot read rather than the validator's words.
export async function listActiveCompanies(signal?: AbortSignal): Promise<Company[]> {
  return (await fetchReply('/v1/companies', { signal }, record(companyListSchema, listFallback, listFallback))).companies;
}

export async function createCompany(name: string): Promise<Company> {
  const reply = await fetchReply('/v1/companies', jsonRequest('POST', { name }), record(companyReplySchema, 'The company could not be added.'));
  return reply.company;
}

export function getCompany(companyId: string, signal?: AbortSignal): Promise<CompanyWithAccess> {
  return fetchReply(companyApiPath(companyId), { signal }, record(companyWithAccessSchema, 'The company could not be loaded.'));
}

export async function renameCompany(companyId: string, name: string): Promise<Company> {
  const options = jsonRequest('PATCH', { name });
  return (await fetchReply(companyApiPath(companyId), options, record(companyReplySchema, 'The company could not be saved.'))).company;
}

export async function archiveCompany(companyId: string): Promise<Company> {
  const address = `${companyApiPath(companyId)}/archive`;
  return (await fetchReply(address, jsonRequest('POST'), record(companyReplySchema, 'The company could not be archived.'))).company;
}

export async function restoreCompany(companyId: string): Promise<Company> {
  const address = `${companyApiPath(companyId)}/restore`;
  return (await fetchReply(address, jsonRequest('POST'), record(companyReplySchema, 'The company could not be restored.'))).company;
}

export async function listWebsites(companyId: string, signal?: AbortSignal): Promise<Domain[]> {
  const address = `${companyApiPath(companyId)}/domains`;
  return (await fetchReply(address, { signal }, record(domainListSchema, 'Websites could not be loaded.'))).domains;
}

export async function addWebsite(companyId: string, website: string): Promise<Domain> {
  const options = jsonRequest('POST', { website: website.trim() });
  const reply = await fetchReply(`${companyApiPath(companyId)}/domains`, options, record(domainReplySchema, 'The website could not be added.'));
  return reply.domain;
}
