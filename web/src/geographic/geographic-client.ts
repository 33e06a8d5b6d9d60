import * as v from 'valibot';
import { jsonRequest } from '../api/client';
import { fetchReply, orNull } from '../api/read-reply';
import {
  geographicPanelDataSchema,
  geographicQuotaSchema,
  type GeographicPanelData,
  type GeographicQuota,
} from './geographic-records';

// Loads throw on any failure; the screens show their own sentence for it. `fresh`: a reload after
// an action, which must not join a request that started before it.
function getValidated<T>(
  path: string,
  schema: v.GenericSchema<unknown, T>,
  signal?: AbortSignal,
  fresh = false,
): Promise<T> {
  return fetchReply(
    path,
    { signal, fresh },
    { schema, fallback: 'Geographic Capture could not be loaded.', serviceMessage: 'none' },
  );
}

export function loadGeographicPanel(
  monitorId: string,
  signal: AbortSignal,
  fresh = false,
): Promise<GeographicPanelData> {
  return getValidated(
    `/v1/geographic-captures?monitorId=${encodeURIComponent(monitorId)}`,
    geographicPanelDataSchema,
    signal,
    fresh,
  );
}

export function loadGeographicStatus(signal: AbortSignal): Promise<GeographicQuota> {
  return getValidated('/v1/geographic-captures/status', geographicQuotaSchema, signal);
}

// The message a 2xx reply of a changing request may carry; any other body (none, not JSON) has none.
const replyMessage = orNull(
  v.pipe(
    v.object({ message: v.pipe(v.string(), v.nonEmpty()) }),
    v.transform((reply) => reply.message),
  ),
);

// A changing request: a non-2xx reply fails with the service's message or the fallback; any 2xx
// succeeds, also with an empty or non-JSON body (a 204 to a DELETE is normal), and gives the
// reply's message when it has one.
function change(path: string, method: string, body: unknown, fallback: string): Promise<string | null> {
  return fetchReply(path, jsonRequest(method, body), { schema: replyMessage, fallback, serviceMessage: 'message' });
}

export const queueFallback = 'Geographic Capture could not be queued.';

export function queueGeographicCapture(monitorId: string, country: string): Promise<string | null> {
  return change('/v1/geographic-captures', 'POST', { monitorId, country }, queueFallback);
}

export function saveGeographicSchedule(
  schedule: { monitorId: string; country: string; intervalMs: number | null; enabled: boolean },
  fallback: string,
): Promise<string | null> {
  return change('/v1/geographic-schedules', 'PUT', schedule, fallback);
}

export function removeGeographicSchedule(scheduleId: string, monitorId: string): Promise<string | null> {
  return change(
    `/v1/geographic-schedules/${encodeURIComponent(scheduleId)}?monitorId=${encodeURIComponent(monitorId)}`,
    'DELETE',
    undefined,
    'Geographic schedule could not be removed.',
  );
}

export const geographicArtifacts = [
  { label: 'Rendered text', kind: 'rendered_text', extension: 'txt' },
  { label: 'HTML source', kind: 'replayable_source', extension: 'html' },
  { label: 'Extraction', kind: 'structured_extraction', extension: 'json' },
] as const;

export function geographicArtifactPath(jobId: string, kind: string): string {
  return `/v1/geographic-captures/${encodeURIComponent(jobId)}/artifacts/${kind}`;
}
