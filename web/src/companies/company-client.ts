import { jsonRequest } from '../api/client';
import { errorRecordReading as reading, fetchReply } from '../api/read-reply';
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
const listFallback = 'Companies could not be loaded.';

export function listCompanies(archived = false, signal?: AbortSignal): Promise<CompanyList> {
  const address = archived ? '/v1/companies?archived=true' : '/v1/companies';
  return fetchReply(address, { signal }, reading(companyListSchema, listFallback));
}

// The workspace's active companies, for screens that only offer a choice of company; such a
// screen says its fallback for a reply it cannot read rather than the validator's words.
export async function listActiveCompanies(signal?: AbortSignal): Promise<Company[]> {
  const list = await fetchReply('/v1/companies', { signal }, reading(companyListSchema, listFallback, listFallback));
  return list.companies;
}

export async function createCompany(name: string): Promise<Company> {
  const options = jsonRequest('POST', { name });
  return (await fetchReply('/v1/companies', options, reading(companyReplySchema, 'The company could not be added.')))
    .company;
}

export function getCompany(companyId: string, signal?: AbortSignal): Promise<CompanyWithAccess> {
  const fallback = 'The company could not be loaded.';
  return fetchReply(companyApiPath(companyId), { signal }, reading(companyWithAccessSchema, fallback));
}

export async function renameCompany(companyId: string, name: string): Promise<Company> {
  const options = jsonRequest('PATCH', { name });
  const fallback = 'The company could not be saved.';
  return (await fetchReply(companyApiPath(companyId), options, reading(companyReplySchema, fallback))).company;
}

export async function archiveCompany(companyId: string): Promise<Company> {
  const address = `${companyApiPath(companyId)}/archive`;
  const fallback = 'The company could not be archived.';
  return (await fetchReply(address, jsonRequest('POST'), reading(companyReplySchema, fallback))).company;
}

export async function restoreCompany(companyId: string): Promise<Company> {
  const address = `${companyApiPath(companyId)}/restore`;
  const fallback = 'The company could not be restored.';
  return (await fetchReply(address, jsonRequest('POST'), reading(companyReplySchema, fallback))).company;
}

export async function listWebsites(companyId: string, signal?: AbortSignal): Promise<Domain[]> {
  const address = `${companyApiPath(companyId)}/domains`;
  return (await fetchReply(address, { signal }, reading(domainListSchema, 'Websites could not be loaded.'))).domains;
}

export async function addWebsite(companyId: string, website: string): Promise<Domain> {
  const address = `${companyApiPath(companyId)}/domains`;
  const options = jsonRequest('POST', { website: website.trim() });
  return (await fetchReply(address, options, reading(domainReplySchema, 'The website could not be added.'))).domain;
}
