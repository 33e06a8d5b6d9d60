import * as v from 'valibot';
import { jsonRequest } from '../api/client';
import { errorRecordReading, fetchReply } from '../api/read-reply';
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
// A reply that is not the record says the request's own sentence.
const reading = <T>(schema: v.GenericSchema<unknown, T>, fallback: string) =>
  errorRecordReading(schema, fallback, fallback);

const discoveryFallback = 'Discovered pages could not be loaded.';

// `fresh`: a reload after an action, which must not join a request that started before it.
export async function getDiscovery(
  companyId: string,
  host: string,
  signal?: AbortSignal,
  fresh = false,
): Promise<Discovery | null> {
  const address = `${websitePath(companyId, host)}/discovery`;
  return (await fetchReply(address, { signal, fresh }, reading(discoveryReplySchema, discoveryFallback))).discovery;
}

export async function discoverPages(companyId: string, host: string): Promise<Discovery | null> {
  const address = `${websitePath(companyId, host)}/discovery`;
  const fallback = 'Pages could not be discovered for this website.';
  return (await fetchReply(address, jsonRequest('POST'), reading(discoveryReplySchema, fallback))).discovery;
}

export async function monitorSelectedPages(
  companyId: string,
  host: string,
  addresses: string[],
): Promise<DiscoveredPage[]> {
  const fallback = 'The selected pages could not be monitored.';
  const address = `${websitePath(companyId, host)}/discovery/selections`;
  return (await fetchReply(address, jsonRequest('POST', { pages: addresses }), reading(selectionReplySchema, fallback)))
    .pages;
}

// The panel acts only on whether the reply was a queue result; any other known reply is null.
function queueOrCapture(
  address: string,
  page: string,
  other: v.GenericSchema,
  fallback: string,
): Promise<QueueResult | null> {
  const reply = v.union([
    queueResultSchema,
    v.pipe(
      other,
      v.transform(() => null),
    ),
  ]);
  return fetchReply(address, jsonRequest('POST', { page }), reading(reply, fallback));
}

export function requestBaseline(companyId: string, host: string, page: string): Promise<QueueResult | null> {
  const fallback = 'A baseline could not be captured for this page.';
  return queueOrCapture(`${websitePath(companyId, host)}/baseline`, page, observationRefSchema, fallback);
}

export function requestCheck(companyId: string, host: string, page: string): Promise<QueueResult | null> {
  return queueOrCapture(
    `${websitePath(companyId, host)}/checks`,
    page,
    checkResultSchema,
    'This page could not be checked.',
  );
}
