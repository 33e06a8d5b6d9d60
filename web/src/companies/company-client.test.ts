import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { resetClientState } from '../api/client';
import { ApiError } from '../api/errors';
import { setNativeSender, setTokenGetter, type ApiRequest } from '../api/send-request';
import { setApiBase } from '../api/session';
import { reply } from '../test-support/fake-native';
import {
  addWebsite,
  archiveCompany,
  changeMonitor,
  createCompany,
  getCompany,
  listActiveCompanies,
  listCompanies,
  listWebsites,
  renameCompany,
  restoreCompany,
  retargetMonitor,
} from './company-client';

const base = 'https://api.example.test';
const companyId = '11111111-2222-4333-8444-555555555555';
const encodedId = 'a/b c';
const company = { id: companyId, name: 'Acme', createdAt: '2026-01-02T03:04:05Z', updatedAt: '2026-01-03T03:04:05Z' };
const domain = { host: 'acme.example', associatedAt: '2026-01-02T03:04:05Z' };

let requests: ApiRequest[];
function answer(status: number, body?: unknown) {
  setNativeSender(
    vi.fn(async (request: ApiRequest) => {
      requests.push(request);
      return reply(status, body);
    }),
  );
}
const header = (request: ApiRequest, name: string) => request.headers.find(([key]) => key.toLowerCase() === name)?.[1];

beforeEach(() => {
  resetClientState();
  setApiBase(base);
  setTokenGetter(async () => 'token');
  requests = [];
});
afterEach(() => setNativeSender(null));

// Each operation: its call, the request it must send, a good reply and what it yields, and the
// fallback text of a failure without a service message.
const operations = [
  {
    name: 'listCompanies',
    call: () => listCompanies(),
    method: 'GET', url: `${base}/v1/companies`, body: undefined,
    ok: { companies: [company] }, result: { companies: [{ ...company, archivedAt: null }], canManage: false },
    fallback: 'Companies could not be loaded.',
  },
  {
    name: 'listCompanies archived',
    call: () => listCompanies(true),
    method: 'GET', url: `${base}/v1/companies?archived=true`, body: undefined,
    ok: { companies: [{ ...company, archivedAt: '2026-02-01T00:00:00Z' }], canManage: true, extra: 1 },
    result: { companies: [{ ...company, archivedAt: '2026-02-01T00:00:00Z' }], canManage: true },
    fallback: 'Companies could not be loaded.',
  },
  {
    name: 'listActiveCompanies',
    call: () => listActiveCompanies(),
    method: 'GET', url: `${base}/v1/companies`, body: undefined,
    ok: { companies: [company], canManage: true }, result: [{ ...company, archivedAt: null }],
    fallback: 'Companies could not be loaded.',
  },
  {
    name: 'createCompany',
    call: () => createCompany('Acme'),
    method: 'POST', url: `${base}/v1/companies`, body: { name: 'Acme' },
    ok: { company }, result: { ...company, archivedAt: null },
    fallback: 'The company could not be added.',
  },
  {
    name: 'getCompany',
    call: () => getCompany(encodedId),
    method: 'GET', url: `${base}/v1/companies/a%2Fb%20c`, body: undefined,
    ok: { company: { ...company, archivedAt: null }, canManage: true },
    result: { company: { ...company, archivedAt: null }, canManage: true },
    fallback: 'The company could not be loaded.',
  },
  {
    name: 'renameCompany',
    call: () => renameCompany(companyId, 'New name'),
    method: 'PATCH', url: `${base}/v1/companies/${companyId}`, body: { name: 'New name' },
    ok: { company }, result: { ...company, archivedAt: null },
    fallback: 'The company could not be saved.',
  },
  {
    name: 'archiveCompany',
    call: () => archiveCompany(companyId),
    method: 'POST', url: `${base}/v1/companies/${companyId}/archive`, body: undefined,
    ok: { company: { ...company, archivedAt: 'x' } }, result: { ...company, archivedAt: 'x' },
    fallback: 'The company could not be archived.',
  },
  {
    name: 'restoreCompany',
    call: () => restoreCompany(companyId),
    method: 'POST', url: `${base}/v1/companies/${companyId}/restore`, body: undefined,
    ok: { company }, result: { ...company, archivedAt: null },
    fallback: 'The company could not be restored.',
  },
  {
    name: 'listWebsites',
    call: () => listWebsites(encodedId),
    method: 'GET', url: `${base}/v1/companies/a%2Fb%20c/domains`, body: undefined,
    ok: { domains: [domain] }, result: [domain],
    fallback: 'Websites could not be loaded.',
  },
  {
    name: 'addWebsite',
    call: () => addWebsite(companyId, '  acme.example  '),
    method: 'POST', url: `${base}/v1/companies/${companyId}/domains`, body: { website: 'acme.example' },
    ok: { domain }, result: domain,
    fallback: 'The website could not be added.',
  },
  {
    name: 'changeMonitor',
    call: () => changeMonitor(companyId, 'm/1', 'pause'),
    method: 'POST', url: `${base}/v1/companies/${companyId}/monitors/m%2F1/pause`, body: undefined,
    ok: 'not json', result: undefined,
    fallback: 'The monitored page could not be updated.',
  },
  {
    name: 'retargetMonitor correct-url',
    call: () => retargetMonitor(companyId, 'm1', 'correct-url', 'https://acme.example/new'),
    method: 'POST', url: `${base}/v1/companies/${companyId}/monitors/m1/correct-url`, body: { url: 'https://acme.example/new' },
    ok: undefined, result: undefined,
    fallback: 'The URL could not be corrected.',
  },
  {
    name: 'retargetMonitor replace',
    call: () => retargetMonitor(companyId, 'm1', 'replace', 'https://acme.example/other'),
    method: 'POST', url: `${base}/v1/companies/${companyId}/monitors/m1/replace`, body: { url: 'https://acme.example/other' },
    ok: undefined, result: undefined,
    fallback: 'The page could not be replaced.',
  },
];

describe('company client', () => {
  test.each(operations)('$name sends its request and yields the validated reply', async (op) => {
    answer(200, op.ok);
    expect(await op.call()).toEqual(op.result);
    expect(requests).toHaveLength(1);
    const [request] = requests;
    expect(request.method).toBe(op.method);
    expect(request.url).toBe(op.url);
    if (op.body === undefined) {
      expect(request.body ?? null).toBeNull();
    } else {
      expect(JSON.parse(request.body!)).toEqual(op.body);
      expect(header(request, 'content-type')).toBe('application/json');
    }
  });

  test.each(operations)('$name fails with the service message, else its fallback, and the status', async (op) => {
    answer(409, { error: 'conflict', message: 'Taken.' });
    await expect(op.call()).rejects.toMatchObject({ message: 'Taken.', status: 409 });
    answer(500, '<html>oops</html>');
    const failure = await op.call().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ message: op.fallback, status: 500 });
  });

  test.each([
    ['a company without an id', { companies: [{ ...company, id: 'nope' }] }],
    ['a company whose name is not text', { companies: [{ ...company, name: 3 }] }],
    ['canManage that is not a boolean', { companies: [], canManage: 'yes' }],
    ['no list', {}],
  ])('a reply with %s fails with the validator message', async (_label, body) => {
    answer(200, body);
    const failure = (await listCompanies().catch((e: unknown) => e)) as Error;
    expect(failure).toBeInstanceOf(Error);
    expect(failure.name).toBe('ValiError');
    expect(failure.message).not.toBe('');
  });
});
