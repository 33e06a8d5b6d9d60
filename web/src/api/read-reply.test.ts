import * as v from 'valibot';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { reply } from '../test-support/fake-native';
import { resetClientState } from './client';
import { ApiError } from './errors';
import { fetchReply, orNull, type ServiceMessageRule } from './read-reply';
import { changeHost } from '../test-support/test-host';

beforeEach(() => {
  resetClientState();
  changeHost({ apiBase: 'https://api.example.test/' });
  changeHost({ token: async () => 'token-1' });
});
afterEach(() => changeHost({ send: null }));

const answer = (status: number, body?: unknown) => changeHost({ send: async () => reply(status, body) });
const failureOf = (promise: Promise<unknown>) =>
  promise.then(
    () => null,
    (failure: unknown) => failure,
  );

describe('refusals', () => {
  const errorRecord = { error: 'bad', message: 'Name is taken.' };
  // [body, what "error-record", "message" and "none" say]
  test.each([
    ['both keys', errorRecord, 'Name is taken.', 'Name is taken.', 'Fallback.'],
    ['message alone', { message: 'Name is taken.' }, 'Fallback.', 'Name is taken.', 'Fallback.'],
    ['error alone', { error: 'bad' }, 'Fallback.', 'Fallback.', 'Fallback.'],
    ['a message that is not text', { error: 'bad', message: 5 }, 'Fallback.', 'Fallback.', 'Fallback.'],
    ['an empty message', { message: '' }, 'Fallback.', 'Fallback.', 'Fallback.'],
    ['a body that is not JSON', '<html>oops</html>', 'Fallback.', 'Fallback.', 'Fallback.'],
    ['no body', undefined, 'Fallback.', 'Fallback.', 'Fallback.'],
  ])('a failed reply with %s', async (_name, body, ...expected) => {
    const rules: ServiceMessageRule[] = ['error-record', 'message', 'none'];
    for (const [index, serviceMessage] of rules.entries()) {
      answer(422, body);
      const failure = await failureOf(fetchReply('/v1/x', {}, { fallback: 'Fallback.', serviceMessage }));
      expect(failure).toBeInstanceOf(ApiError);
      expect(failure).toMatchObject({ message: expected[index], status: 422 });
    }
  });
});

describe('2xx replies', () => {
  const record = v.object({ name: v.string() });

  test('a record is validated; keys it does not name are dropped; without a schema nothing is read', async () => {
    answer(200, { name: 'Acme', extra: 1 });
    expect(await fetchReply('/v1/x', {}, { schema: record, fallback: 'Fallback.', serviceMessage: 'none' })).toEqual({
      name: 'Acme',
    });
    answer(204);
    expect(await fetchReply('/v1/x', {}, { fallback: 'Fallback.', serviceMessage: 'none' })).toBeUndefined();
  });

  test.each([
    ['a mismatch, without a sentence', { name: 3 }, undefined, /Invalid type/],
    ['a mismatch, with one', { name: 3 }, 'Unreadable.', 'Unreadable.'],
    ['a body that is not JSON, without a sentence', 'plain text', undefined, 'Fallback.'],
    ['a body that is not JSON, with one', 'plain text', 'Unreadable.', 'Unreadable.'],
    ['no body at all', undefined, undefined, 'Fallback.'],
  ])(
    "%s fails with the validator's words or the sentence, never a parser's",
    async (_name, body, unreadable, message) => {
      answer(200, body);
      const failure = await failureOf(
        fetchReply('/v1/x', {}, { schema: record, fallback: 'Fallback.', serviceMessage: 'none', unreadable }),
      );
      expect(failure).toBeInstanceOf(ApiError);
      expect((failure as ApiError).status).toBe(200);
      expect((failure as ApiError).message).toMatch(message);
    },
  );

  test('a 2xx reply that is not JSON reads as null for a record that takes null', async () => {
    answer(200, 'plain text');
    expect(
      await fetchReply('/v1/x', {}, { schema: v.null(), fallback: 'Fallback.', serviceMessage: 'none' }),
    ).toBeNull();
    answer(200, { other: true });
    expect(
      await fetchReply('/v1/x', {}, { schema: orNull(record), fallback: 'Fallback.', serviceMessage: 'none' }),
    ).toBeNull();
  });
});
