import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import {
  getChange,
  listCompanyChanges,
  listIntelligence,
  listPageChanges,
  listWorkspaceChanges,
} from './change-client';
import { changeDetail } from '../test-support/change-fixtures';
import { changeHost } from '../test-support/test-host';

let service: ReturnType<typeof installService>;
let answer: ReturnType<typeof reply>;
beforeEach(() => {
  answer = reply(200, { changes: [], limit: 5 });
  service = installService([() => answer]);
});
afterEach(() => changeHost({ send: null }));

describe('change requests', () => {
  test.each([
    ['workspace', () => listWorkspaceChanges(5), '/v1/changes?limit=5'],
    ['company', () => listCompanyChanges('c/1', 5), '/v1/companies/c%2F1/changes?limit=5'],
    [
      'page',
      () => listPageChanges('c1', 'shop.example:8443', 'https://shop.example:8443/a?b=1&c', 5),
      '/v1/companies/c1/domains/shop.example%3A8443/changes?page=https%3A%2F%2Fshop.example%3A8443%2Fa%3Fb%3D1%26c&limit=5',
    ],
  ])('the %s feed asks its address and yields the feed', async (_label, call, path) => {
    expect(await call()).toEqual({ changes: [], limit: 5 });
    expect(service.paths()).toEqual([path]);
  });

  test.each([
    [reply(500, { error: 'x', message: 'Down for now.' }), 'Down for now.'],
    [reply(500, 'oops'), 'Changes could not be loaded.'],
  ])('a failed feed says %#', async (failure, message) => {
    answer = failure;
    await expect(listWorkspaceChanges(5)).rejects.toMatchObject({ message, status: 500 });
  });

  test('one change reads the record under "change"; the feed of readings asks for JSON', async () => {
    answer = reply(200, { change: changeDetail() });
    expect((await getChange('a b')).intelligence.interpretation).toBe('current');
    answer = reply(404, 'missing');
    await expect(getChange('x')).rejects.toMatchObject({ message: 'The change could not be loaded.' });
    answer = reply(503, {});
    await expect(listIntelligence(10)).rejects.toMatchObject({ message: 'Intelligence could not be loaded.' });
    expect(service.paths()).toEqual(['/v1/changes/a%20b', '/v1/changes/x', '/v1/intelligence?limit=10']);
    expect(service.requests[2].headers).toContainEqual(['accept', 'application/json']);
  });
});
