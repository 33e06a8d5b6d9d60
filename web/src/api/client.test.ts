import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { deferredSender, reply } from '../test-support/fake-native';
import { companyCache, getDashboardSnapshot, setDashboardSnapshot } from './caches';
import { apiFetch, resetClientState } from './client';
import { isAbortError } from './errors';
import { sendRequest } from './send-request';
import { currentWorkspaceId } from './session';
import { inFlightGetCount } from './shared-get';
import type { ApiRequest } from './host';
import { changeHost } from '../test-support/test-host';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  resetClientState();
  changeHost({ apiBase: 'https://api.example.test/' });
  changeHost({ token: async () => 'token-1' });
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => changeHost({ send: null }));

describe('sharedGet', () => {
  test('two GETs of one address in the same task make one request and get separate bodies', async () => {
    const { sender, calls } = deferredSender();
    changeHost({ send: sender });
    const first = apiFetch('/v1/usage');
    const second = apiFetch('/v1/usage');
    await flush();
    expect(sender).toHaveBeenCalledTimes(1);
    calls[0].resolve(reply(200, { used: 3 }));
    const [a, b] = await Promise.all([first, second]);
    expect(a.json()).toEqual({ used: 3 });
    expect(b.status).toBe(200);
    a.bytes()[0] = 0;
    expect(b.json()).toEqual({ used: 3 });
    expect(inFlightGetCount()).toBe(0);
  });

  test("the only waiter's abort fails it at once, aborts the shared request and removes it", async () => {
    const { sender, calls } = deferredSender();
    changeHost({ send: sender });
    const controller = new AbortController();
    const pending = apiFetch('/v1/usage', { signal: controller.signal });
    await flush();
    controller.abort();
    await expect(pending).rejects.toSatisfy(isAbortError);
    await flush();
    expect(inFlightGetCount()).toBe(0);
    // The late native reply is dropped without an unhandled failure.
    calls[0].resolve(reply(200, {}));
    await flush();
    const again = apiFetch('/v1/usage');
    await flush();
    expect(sender).toHaveBeenCalledTimes(2);
    calls[1].resolve(reply(200, { again: true }));
    expect((await again).json()).toEqual({ again: true });
  });

  test('a caller joining in the same task keeps the request alive after the first one aborts', async () => {
    const { sender, calls } = deferredSender();
    changeHost({ send: sender });
    const controller = new AbortController();
    const first = apiFetch('/v1/usage', { signal: controller.signal });
    await flush();
    controller.abort();
    const second = apiFetch('/v1/usage');
    await expect(first).rejects.toSatisfy(isAbortError);
    await flush();
    expect(inFlightGetCount()).toBe(1);
    calls[0].resolve(reply(200, { kept: true }));
    expect((await second).json()).toEqual({ kept: true });
    expect(sender).toHaveBeenCalledTimes(1);
  });

  test('a large body that arrives as bytes is the response body as it is', async () => {
    const body = new TextEncoder().encode(JSON.stringify({ rows: 'x'.repeat(70000) }));
    changeHost({ send: async () => ({ status: 200, contentType: 'application/json', body, workspaceId: null }) });
    const response = await apiFetch('/v1/export');
    expect(response.status).toBe(200);
    expect((response.json() as { rows: string }).rows).toHaveLength(70000);
  });

  test('status 204 gives a response without a body, not a failure', async () => {
    changeHost({ send: async () => reply(204, undefined, { bodyBase64: '' }) });
    const response = await apiFetch('/v1/empty');
    expect(response.status).toBe(204);
    expect(response.ok).toBe(true);
    expect(response.hasBody).toBe(false);
  });

  test.each([
    ['a POST', { method: 'post' }],
    ['a GET with a body', { method: 'GET', body: '{}' }],
  ])('%s is never shared', async (_name, options) => {
    const { sender, calls } = deferredSender();
    changeHost({ send: sender });
    const both = [apiFetch('/v1/items', options), apiFetch('/v1/items', options)];
    await flush();
    expect(sender).toHaveBeenCalledTimes(2);
    calls.forEach((call) => call.resolve(reply(200, {})));
    await Promise.all(both);
  });
});

describe('sendRequest', () => {
  test('builds the native request: base, sorted lower-case headers once each, token, body', async () => {
    const sender = vi.fn(async (_request: ApiRequest) => reply(200, {}));
    changeHost({ send: sender });
    await apiFetch('/v1/things', {
      method: 'PATCH',
      headers: { 'Content-Type': 'application/json', Accept: 'text/plain', accept: 'application/json' },
      body: '{"a":1}',
    });
    expect(sender).toHaveBeenCalledWith({
      method: 'PATCH',
      url: 'https://api.example.test/v1/things',
      headers: [
        ['accept', 'application/json'],
        ['authorization', 'Bearer token-1'],
        ['content-type', 'application/json'],
        ['x-quorvane-request', '1'],
      ],
      body: '{"a":1}',
    });
  });

  test('without a token there is no authorization header and the request still goes out', async () => {
    changeHost({ token: async () => null });
    const sender = vi.fn(async (_request: ApiRequest) => reply(200, {}));
    changeHost({ send: sender });
    await sendRequest('https://api.example.test/v1/x');
    expect(sender.mock.calls[0][0]).toEqual({
      method: 'GET',
      url: 'https://api.example.test/v1/x',
      headers: [['x-quorvane-request', '1']],
    });
  });

  test('an address that does not begin with "/" is used unchanged', async () => {
    const sender = vi.fn(async (_request: ApiRequest) => reply(200, {}));
    changeHost({ send: sender });
    await apiFetch('https://elsewhere.example.test/v1/x');
    expect(sender.mock.calls[0][0].url).toBe('https://elsewhere.example.test/v1/x');
  });

  test('without a native sender the request fails with the not-configured message', async () => {
    await expect(sendRequest('https://api.example.test/v1/x')).rejects.toThrow('The API address is not configured.');
  });

  test('a failed command fails the request with its bare sentence', async () => {
    changeHost({ send: () => Promise.reject('The service could not be reached.') });
    await expect(sendRequest('https://api.example.test/v1/x')).rejects.toBe('The service could not be reached.');
  });

  test('an abort while the reply is on its way drops the reply', async () => {
    const { sender, calls } = deferredSender();
    changeHost({ send: sender });
    const controller = new AbortController();
    const pending = sendRequest('https://api.example.test/v1/x', { method: 'POST', signal: controller.signal });
    await flush();
    controller.abort();
    calls[0].resolve(reply(200, {}, { workspaceId: 'a1b2c3d4-0000-4000-8000-00000000000a' }));
    await expect(pending).rejects.toSatisfy(isAbortError);
    expect(currentWorkspaceId()).toBeNull();
  });

  test('the workspace id: upper case is lowered, null and invalid keep the previous one', async () => {
    const replies = [
      reply(200, {}, { workspaceId: 'A1B2C3D4-0000-4000-8000-00000000000A' }),
      reply(200, {}, { workspaceId: null }),
      reply(200, {}, { workspaceId: 'not-a-uuid' }),
    ];
    changeHost({ send: async () => replies.shift()! });
    await sendRequest('https://api.example.test/v1/a');
    expect(currentWorkspaceId()).toBe('a1b2c3d4-0000-4000-8000-00000000000a');
    await sendRequest('https://api.example.test/v1/b');
    await sendRequest('https://api.example.test/v1/c');
    expect(currentWorkspaceId()).toBe('a1b2c3d4-0000-4000-8000-00000000000a');
    resetClientState();
    expect(currentWorkspaceId()).toBeNull();
  });

  const visitor = 'v_abcDEF123';
  const session = JSON.stringify({ id: 's_XYZ789abc' });
  test.each([
    ['both ids valid', visitor, session, { 'x-tk-visitor': visitor, 'x-tk-session': 's_XYZ789abc' }],
    ['visitor only', visitor, null, { 'x-tk-visitor': visitor }],
    ['session entry not JSON', visitor, '{oops', {}],
    ['session id without its prefix', visitor, JSON.stringify({ id: 'XYZ789abc' }), { 'x-tk-visitor': visitor }],
    ['visitor id too short', 'v_abc', session, { 'x-tk-session': 's_XYZ789abc' }],
    ['visitor id with a hyphen', 'v_abc-def-ghi', session, { 'x-tk-session': 's_XYZ789abc' }],
    ['session entry not an object', null, '"s_XYZ789abc"', {}],
    ['nothing stored', null, null, {}],
  ])('analytics headers with %s', async (_name, storedVisitor, storedSession, expected) => {
    if (storedVisitor !== null) localStorage.setItem('tk_vid', storedVisitor);
    if (storedSession !== null) localStorage.setItem('tk_sid', storedSession);
    const sender = vi.fn(async (_request: ApiRequest) => reply(200, {}));
    changeHost({ send: sender });
    await sendRequest('https://api.example.test/v1/x');
    const headers = Object.fromEntries(sender.mock.calls[0][0].headers);
    const analytics = Object.fromEntries(Object.entries(headers).filter(([name]) => name.startsWith('x-tk-')));
    expect(analytics).toEqual(expected);
  });

  test('storage that throws sends no analytics ids', async () => {
    localStorage.setItem('tk_vid', 'v_abcDEF123');
    const getItem = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const sender = vi.fn(async (_request: ApiRequest) => reply(200, {}));
    changeHost({ send: sender });
    await sendRequest('https://api.example.test/v1/x');
    getItem.mockRestore();
    expect(sender.mock.calls[0][0].headers).toEqual([
      ['authorization', 'Bearer token-1'],
      ['x-quorvane-request', '1'],
    ]);
  });
});

describe('resetClientState', () => {
  test('abandons shared GETs and empties the caches', async () => {
    const { sender } = deferredSender();
    changeHost({ send: sender });
    const pending = apiFetch('/v1/slow');
    await flush();
    companyCache.set('c1', { id: 'c1' });
    setDashboardSnapshot({ any: 1 });
    resetClientState();
    expect(inFlightGetCount()).toBe(0);
    expect(companyCache.size).toBe(0);
    expect(getDashboardSnapshot()).toBeUndefined();
    // The waiter itself is not failed by the reset; it waits for the (dropped) reply.
    void pending.catch(() => undefined);
  });
});
