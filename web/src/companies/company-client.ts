import * as v from 'valibot';
import { apiFetch, requestJson } from '../api/client';
import { ApiError, errorMessageFrom } from '../api/errors';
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
  type LifecycleAction,
  type RetargetAction,
} from './company-records';

// Requests of the company endpoints. Every reply is validated; a mismatch throws the validator's
// description of it.

const jsonHeaders = { 'content-type': 'application/json' };
const companyPath = (companyId: string) => `/v1/companies/${encodeURIComponent(companyId)}`;

function post(body?: unknown): { method: string; headers?: Record<string, string>; body?: string } {
  return body === undefined ? { method: 'POST' } : { method: 'POST', headers: jsonHeaders, body: JSON.stringify(body) };
}

export async function listCompanies(archived = false, signal?: AbortSignal): Promise<CompanyList> {
  const address = archived ? '/v1/companies?archived=true' : '/v1/companies';
  return v.parse(companyListSchema, await requestJson(address, { signal }, 'Companies could not be loaded.'));
}

// The workspace's active companies, for screens that only offer a choice of company.
export async function listActiveCompanies(signal?: AbortSignal): Promise<Company[]> {
  return (await listCompanies(false, signal)).companies;
}

export async function createCompany(name: string): Promise<Company> {
  const body = await requestJson('/v1/companies', post({ name }), 'The company could not be added.');
  return v.parse(companyReplySchema, body).company;
}

export async function getCompany(companyId: string, signal?: AbortSignal): Promise<CompanyWithAccess> {
  const body = await requestJson(companyPath(companyId), { signal }, 'The company could not be loaded.');
  return v.parse(companyWithAccessSchema, body);
}

export async function renameCompany(companyId: string, name: string): Promise<Company> {
  const options = { method: 'PATCH', headers: jsonHeaders, body: JSON.stringify({ name }) };
  const body = await requestJson(companyPath(companyId), options, 'The company could not be saved.');
  return v.parse(companyReplySchema, body).company;
}

export async function archiveCompany(companyId: string): Promise<Company> {
  const body = await requestJson(`${companyPath(companyId)}/archive`, post(), 'The company could not be archived.');
  return v.parse(companyReplySchema, body).company;
}

export async function restoreCompany(companyId: string): Promise<Company> {
  const body = await requestJson(`${companyPath(companyId)}/restore`, post(), 'The company could not be restored.');
  return v.parse(companyReplySchema, body).company;
}

export async function listWebsites(companyId: string, signal?: AbortSignal): Promise<Domain[]> {
  const body = await requestJson(`${companyPath(companyId)}/domains`, { signal }, 'Websites could not be loaded.');
  return v.parse(domainListSchema, body).domains;
}

export async function addWebsite(companyId: string, website: string): Promise<Domain> {
  const address = `${companyPath(companyId)}/domains`;
  const body = await requestJson(address, post({ website: website.trim() }), 'The website could not be added.');
  return v.parse(domainReplySchema, body).domain;
}

// A monitor action's reply body is not read; only its status counts.
async function sendMonitorAction(address: string, options: ReturnType<typeof post>, fallback: string): Promise<void> {
  const response = await apiFetch(address, options);
  if (response.ok) return;
  let body: unknown = null;
  try {
    body = response.json();
  } catch {
    body = null;
  }
  throw new ApiError(errorMessageFrom(body, fallback), response.status);
}

const monitorPath = (companyId: string, monitorId: string) =>
  `${companyPath(companyId)}/monitors/${encodeURIComponent(monitorId)}`;

export function changeMonitor(companyId: string, monitorId: string, action: LifecycleAction): Promise<void> {
  const address = `${monitorPath(companyId, monitorId)}/${action}`;
  return sendMonitorAction(address, post(), 'The monitored page could not be updated.');
}

export function retargetMonitor(companyId: string, monitorId: string, action: RetargetAction, url: string): Promise<void> {
  const fallback = action === 'correct-url' ? 'The URL could not be corrected.' : 'The page could not be replaced.';
  return sendMonitorAction(`${monitorPath(companyId, monitorId)}/${action}`, post({ url }), fallback);
}
