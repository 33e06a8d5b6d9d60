import { beforeEach, describe, expect, test } from 'vitest';
import { ApiError } from '../api/errors';
import { answerAll, describeClientOperations, setUpClient } from '../test-support/client-operations';
import { testApiBase as base } from '../test-support/test-host';
import {
  addWebsite,
  archiveCompany,
  createCompany,
  getCompany,
  listActiveCompanies,
  listCompanies,
  listWebsites,
  renameCompany,
  restoreCompany,
} from './company-client';

const companyId = '11111111-2222-4333-8444-555555555555';
const encodedId = 'a/b c';
const company = { id: companyId, name: 'Acme', createdAt: '2026-01-02T03:04:05Z', updatedAt: '2026-01-03T03:04:05Z' };
const domain = { host: 'acme.example', associatedAt: '2026-01-02T03:04:05Z' };

// Each operation: its call, the request it must send, a good reply and what it yields, and the
// fallback text of a failure without a service message.
const operations = [
  {
    name: 'listCompanies',
    call: () => listCompanies(),
    method: 'GET',
    url: `${base}/v1/companies`,
    body: undefined,
    ok: { companies: [company] },
    result: { companies: [{ ...company, archivedAt: null }], canManage: false },
    fallback: 'Companies could not be loaded.',
  },
  {
    name: 'listCompanies archived',
    call: () => listCompanies(true),
    method: 'GET',
    url: `${base}/v1/companies?archived=true`,
    body: undefined,
    ok: { companies: [{ ...company, archivedAt: '2026-02-01T00:00:00Z' }], canManage: true, extra: 1 },
    result: { companies: [{ ...company, archivedAt: '2026-02-01T00:00:00Z' }], canManage: true },
    fallback: 'Companies could not be loaded.',
  },
  {
    name: 'listActiveCompanies',
    call: () => listActiveCompanies(),
    method: 'GET',
    url: `${base}/v1/companies`,
    body: undefined,
    ok: { companies: [company], canManage: true },
    result: [{ ...company, archivedAt: null }],
    fallback: 'Companies could not be loaded.',
  },
  {
    name: 'createCompany',
    call: () => createCompany('Acme'),
    method: 'POST',
    url: `${base}/v1/companies`,
    body: { name: 'Acme' },
    ok: { company },
    result: { ...company, archivedAt: null },
    fallback: 'The company could not be added.',
  },
  {
    name: 'getCompany',
    call: () => getCompany(encodedId),
    method: 'GET',
    url: `${base}/v1/companies/a%2Fb%20c`,
    body: undefined,
    ok: { company: { ...company, archivedAt: null }, canManage: true },
    result: { company: { ...company, archivedAt: null }, canManage: true },
    fallback: 'The company could not be loaded.',
  },
  {
    name: 'renameCompany',
    call: () => renameCompany(companyId, 'New name'),
    method: 'PATCH',
    url: `${base}/v1/companies/${companyId}`,
    body: { name: 'New name' },
    ok: { company },
    result: { ...company, archivedAt: null },
    fallback: 'The company could not be saved.',
  },
  {
    name: 'archiveCompany',
    call: () => archiveCompany(companyId),
    method: 'POST',
    url: `${base}/v1/companies/${companyId}/archive`,
    body: undefined,
    ok: { company: { ...company, archivedAt: 'x' } },
    result: { ...company, archivedAt: 'x' },
    fallback: 'The company could not be archived.',
  },
  {
    name: 'restoreCompany',
    call: () => restoreCompany(companyId),
    method: 'POST',
    url: `${base}/v1/companies/${companyId}/restore`,
    body: undefined,
    ok: { company },
    result: { ...company, archivedAt: null },
    fallback: 'The company could not be restored.',
  },
  {
    name: 'listWebsites',
    call: () => listWebsites(encodedId),
    method: 'GET',
    url: `${base}/v1/companies/a%2Fb%20c/domains`,
    body: undefined,
    ok: { domains: [domain] },
    result: [domain],
    fallback: 'Websites could not be loaded.',
  },
  {
    name: 'addWebsite',
    call: () => addWebsite(companyId, '  acme.example  '),
    method: 'POST',
    url: `${base}/v1/companies/${companyId}/domains`,
    body: { website: 'acme.example' },
    ok: { domain },
    result: domain,
    fallback: 'The website could not be added.',
  },
];

describeClientOperations('company client', operations);

describe('company client replies', () => {
  beforeEach(setUpClient);

  test.each([
    ['a company without an id', { companies: [{ ...company, id: 'nope' }] }],
    ['a company whose name is not text', { companies: [{ ...company, name: 3 }] }],
    ['canManage that is not a boolean', { companies: [], canManage: 'yes' }],
    ['no list', {}],
  ])('a reply with %s fails with the validator message', async (_label, body) => {
    answerAll(200, body);
    const failure = (await listCompanies().catch((e: unknown) => e)) as Error;
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure.message).not.toBe('');
    expect(failure.message).not.toBe('Companies could not be loaded.');
  });
});
