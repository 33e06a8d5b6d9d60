// The shared checks of a client's request functions, from a table: each operation sends the
// request it must, yields its reply as the record, and fails with the service's message, else
// its own fallback, carrying the status.
import { beforeEach, describe, expect, test } from 'vitest';
import { resetClientState } from '../api/client';
import { ApiError } from '../api/errors';
import type { ApiRequest } from '../api/host';
import { reply } from './fake-native';
import { changeHost, connectTestHost } from './test-host';

export interface ClientOperation {
  name: string;
  call: () => Promise<unknown>;
  method: string;
  url: string;
  body: unknown;
  // A good reply's body, and what the call yields for it.
  ok: unknown;
  result: unknown;
  fallback: string;
}

// Answers every request with `status` and `body`; the requests sent are collected in the array
// it gives.
export function answerAll(status: number, body?: unknown): ApiRequest[] {
  const requests: ApiRequest[] = [];
  changeHost({
    send: async (request) => {
      requests.push(request);
      return reply(status, body);
    },
  });
  return requests;
}

const header = (request: ApiRequest, name: string) => request.headers.find(([key]) => key.toLowerCase() === name)?.[1];

// A request layer on its own: the test's API base and a token, no caches or shared requests.
export function setUpClient(): void {
  resetClientState();
  connectTestHost();
}

export function describeClientOperations(title: string, operations: ClientOperation[]): void {
  describe(title, () => {
    beforeEach(setUpClient);

    test.each(operations)('$name sends its request and yields the validated reply', async (op) => {
      const requests = answerAll(200, op.ok);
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
      answerAll(409, { error: 'conflict', message: 'Taken.' });
      await expect(op.call()).rejects.toMatchObject({ message: 'Taken.', status: 409 });
      answerAll(500, '<html>oops</html>');
      const failure = await op.call().catch((e: unknown) => e);
      expect(failure).toBeInstanceOf(ApiError);
      expect(failure).toMatchObject({ message: op.fallback, status: 500 });
    });
  });
}
