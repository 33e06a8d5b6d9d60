import * as v from 'valibot';
import { apiFetch, requestJson } from '../api/client';
import {
  monitoringSnapshotSchema,
  queueResultSchema,
  type MonitoringSnapshot,
  type QueueAction,
  type QueueResult,
  type SlotFigures,
} from './monitored-page-records';

const actionsPath = '/v1/monitoring/actions';
export const snapshotFallback = 'Monitored pages could not be loaded.';
// What the screen says for a reply it cannot read.
export const snapshotUnreadable = 'Monitoring could not be loaded.';
export const queueFallback = 'Monitoring could not be queued.';

// A reply that is not the record we expect reads as the request's own failure sentence.
function parsed<S extends v.GenericSchema>(schema: S, body: unknown, fallback: string): v.InferOutput<S> {
  const result = v.safeParse(schema, body);
  if (!result.success) throw new Error(fallback);
  return result.output;
}

export async function loadMonitoringSnapshot(signal?: AbortSignal, fresh = false): Promise<MonitoringSnapshot> {
  const body = await requestJson(actionsPath, { signal, fresh }, snapshotFallback);
  return parsed(monitoringSnapshotSchema, body, snapshotUnreadable);
}

// Any 2xx reply means the service took the request; its counts are null when it sent none.
export async function queueMonitoring(action: QueueAction, monitorId?: string): Promise<QueueResult | null> {
  const request = monitorId === undefined ? { action } : { action, monitorId };
  const options = { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(request) };
  const counts = v.safeParse(queueResultSchema, await requestJson(actionsPath, options, queueFallback));
  return counts.success ? counts.output : null;
}

// Only the two page figures of the usage record are read; anything else about it is not ours.
export async function loadSlotFigures(signal?: AbortSignal): Promise<SlotFigures> {
  try {
    const response = await apiFetch('/v1/usage', { signal });
    if (!response.ok) return null;
    const pages = (response.json() as { pages?: { used?: unknown; allowance?: unknown } } | null)?.pages;
    const used = pages?.used;
    const allowance = pages?.allowance;
    return typeof used === 'number' && typeof allowance === 'number' ? { used, allowance } : null;
  } catch (failure) {
    if (signal?.aborted) throw failure;
    return null;
  }
}
