import * as v from 'valibot';
import { fetchReply } from '../api/read-reply';
import { attemptPageSchema, capturePageSchema, type AttemptPage, type CapturePage } from './check-history-records';

export const attemptsFallback = 'Monitoring history could not be loaded.';
export const capturesFallback = 'Capture history could not be loaded.';

// Keys in the given order, optional ones only when set.
function query(entries: [string, string | number | undefined][]): string {
  const params = new URLSearchParams();
  for (const [key, value] of entries) if (value !== undefined && value !== '') params.append(key, String(value));
  return params.toString();
}

// A failure carries the service's message when it sent a text one; a body that is not JSON or
// not the expected record fails with the fallback, never with the parser's own words.
function loadPage<T>(
  path: string,
  schema: v.GenericSchema<unknown, T>,
  fallback: string,
  signal?: AbortSignal,
): Promise<T> {
  return fetchReply(path, { signal }, { schema, fallback, serviceMessage: 'message', unreadable: fallback });
}

export interface AttemptQuery {
  subscriptionId?: string;
  trigger?: string;
  status?: string;
  limit?: number;
  offset?: number;
}

export function listMonitoringAttempts(options: AttemptQuery, signal?: AbortSignal): Promise<AttemptPage> {
  const text = query([
    ['subscriptionId', options.subscriptionId],
    ['trigger', options.trigger],
    ['status', options.status],
    ['limit', options.limit ?? 25],
    ['offset', options.offset ?? 0],
  ]);
  return loadPage(`/v1/monitoring/attempts?${text}`, attemptPageSchema, attemptsFallback, signal);
}

export interface CaptureQuery {
  subscriptionId: string;
  kind?: string;
  country?: string;
  limit?: number;
  offset?: number;
}

export function listMonitoringCaptures(options: CaptureQuery, signal?: AbortSignal): Promise<CapturePage> {
  const text = query([
    ['subscriptionId', options.subscriptionId],
    ['kind', options.kind],
    ['country', options.country],
    ['limit', options.limit ?? 25],
    ['offset', options.offset ?? 0],
  ]);
  return loadPage(`/v1/monitoring/captures?${text}`, capturePageSchema, capturesFallback, signal);
}
