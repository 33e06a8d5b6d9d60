import * as v from 'valibot';
import { requestJson } from '../api/client';
import { queueResultSchema, type QueueResult } from './monitored-page-records';
import {
  checkResultSchema,
  discoveryReplySchema,
  observationRefSchema,
  selectionReplySchema,
  type DiscoveredPage,
  type Discovery,
} from './website-records';

// Requests of one company website's panel. A reply that is not the expected record fails with
// the request's own sentence.

const encode = encodeURIComponent;
const websitePath = (companyId: string, host: string) => `/v1/companies/${encode(companyId)}/domains/${encode(host)}`;
const postJson = (body?: unknown) =>
  body === undefined
    ? { method: 'POST' }
    : { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };

function checked<S extends v.GenericSchema>(schema: S, body: unknown, fallback: string): v.InferOutput<S> {
  const result = v.safeParse(schema, body);
  if (!result.success) throw new Error(fallback);
  return result.output;
}

const discoveryFallback = 'Discovered pages could not be loaded.';

// `fresh`: a reload after an action, which must not join a request that started before it.
export async function getDiscovery(companyId: string, host: string, signal?: AbortSignal, fresh = false): Promise<Discovery | null> {
  const body = await requestJson(`${websitePath(companyId, host)}/discovery`, { signal, fresh }, discoveryFallback);
  return checked(discoveryReplySchema, body, discoveryFallback).discovery;
}

export async function discoverPages(companyId: string, host: string): Promise<Discovery | null> {
  const fallback = 'Pages could not be discovered for this website.';
  const body = await requestJson(`${websitePath(companyId, host)}/discovery`, postJson(), fallback);
  return checked(discoveryReplySchema, body, fallback).discovery;
}

export async function monitorSelectedPages(companyId: string, host: string, addresses: string[]): Promise<DiscoveredPage[]> {
  const fallback = 'The selected pages could not be monitored.';
  const address = `${websitePath(companyId, host)}/discovery/selections`;
  return checked(selectionReplySchema, await requestJson(address, postJson({ pages: addresses }), fallback), fallback).pages;
}

// The panel acts only on whether the reply was a queue result; any other known reply is null.
async function queueOrCapture(address: string, page: string, other: v.GenericSchema, fallback: string): Promise<QueueResult | null> {
  const body = await requestJson(address, postJson({ page }), fallback);
  const queued = v.safeParse(queueResultSchema, body);
  if (queued.success) return queued.output;
  checked(other, body, fallback);
  return null;
}

export function requestBaseline(companyId: string, host: string, page: string): Promise<QueueResult | null> {
  const fallback = 'A baseline could not be captured for this page.';
  return queueOrCapture(`${websitePath(companyId, host)}/baseline`, page, observationRefSchema, fallback);
}

export function requestCheck(companyId: string, host: string, page: string): Promise<QueueResult | null> {
  return queueOrCapture(`${websitePath(companyId, host)}/checks`, page, checkResultSchema, 'This page could not be checked.');
}
