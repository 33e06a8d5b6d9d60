import * as v from 'valibot';
import { jsonRequest } from '../api/client';
import { fetchReply, orNull } from '../api/read-reply';
import {
  monitoringSnapshotSchema,
  queueResultSchema,
  type MonitoringSnapshot,
  type QueueAction,
  type QueueResult,
  type SlotFigures,
} from './monitored-page-records';

const actionsPath = '/v1/monitoring/actions';
export const queueFallback = 'Monitoring could not be queued.';

export function loadMonitoringSnapshot(signal?: AbortSignal, fresh = false): Promise<MonitoringSnapshot> {
  return fetchReply(
    actionsPath,
    { signal, fresh },
    {
      schema: monitoringSnapshotSchema,
      fallback: 'Monitored pages could not be loaded.',
      serviceMessage: 'message',
      // What the screen says for a reply it cannot read.
      unreadable: 'Monitoring could not be loaded.',
    },
  );
}

// Any 2xx reply means the service took the request; its counts are null when it sent none.
const queueReply = orNull(queueResultSchema);

export function queueMonitoring(action: QueueAction, monitorId?: string): Promise<QueueResult | null> {
  const request = monitorId === undefined ? { action } : { action, monitorId };
  return fetchReply(actionsPath, jsonRequest('POST', request), {
    schema: queueReply,
    fallback: queueFallback,
    serviceMessage: 'message',
  });
}

// Only the two page figures of the usage record are read; anything else about it is not ours.
const slotFigures = orNull(
  v.pipe(
    v.object({ pages: v.object({ used: v.number(), allowance: v.number() }) }),
    v.transform(({ pages }) => ({ used: pages.used, allowance: pages.allowance })),
  ),
);

// The page figures, or null when the service has none to give (a refusal, another record).
export async function loadSlotFigures(signal?: AbortSignal): Promise<SlotFigures> {
  try {
    return await fetchReply('/v1/usage', { signal }, { schema: slotFigures, fallback: '', serviceMessage: 'none' });
  } catch (failure) {
    if (signal?.aborted) throw failure;
    return null;
  }
}
