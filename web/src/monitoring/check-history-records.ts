import * as v from 'valibot';
import { isUuidText } from '../api/uuid';

const nullableText = v.nullable(v.string());
const outcome = v.nullable(v.picklist(['unchanged', 'retained', 'baseline', 'discarded']));

export const monitoringAttemptSchema = v.object({
  id: v.string(),
  url: v.string(),
  host: v.string(),
  trigger: v.picklist(['manual', 'scheduled']),
  action: v.picklist(['baseline', 'check']),
  status: v.picklist(['processing', 'completed', 'failed', 'skipped']),
  outcome,
  startedAt: v.string(),
  finishedAt: nullableText,
  durationMs: v.nullable(v.number()),
  errorCode: nullableText,
  errorMessage: nullableText,
  observationId: nullableText,
  changeId: nullableText,
  backfilled: v.boolean(),
});

export const attemptPageSchema = v.object({
  attempts: v.array(monitoringAttemptSchema),
  limit: v.number(),
  offset: v.number(),
  hasMore: v.boolean(),
});

export const monitoringCaptureSchema = v.pipe(
  v.object({
    id: v.string(),
    kind: v.picklist(['standard', 'geographic']),
    occurredAt: v.string(),
    status: v.picklist(['queued', 'processing', 'completed', 'failed', 'skipped']),
    country: nullableText,
    message: nullableText,
    url: v.string(),
    trigger: v.nullable(v.picklist(['manual', 'scheduled'])),
    action: v.nullable(v.picklist(['baseline', 'check'])),
    outcome,
    observationId: nullableText,
    changeId: nullableText,
    errorCode: nullableText,
    finishedAt: nullableText,
    durationMs: v.nullable(v.number()),
    backfilled: v.boolean(),
    evidenceAvailable: v.boolean(),
  }),
  // A geographic capture's id names its evidence files; a standard one's are named by its observation.
  v.check((capture) => capture.kind !== 'geographic' || isUuidText(capture.id), 'Expected UUID text.'),
);

export const capturePageSchema = v.object({
  captures: v.array(monitoringCaptureSchema),
  countries: v.array(v.string()),
  limit: v.number(),
  offset: v.number(),
  hasMore: v.boolean(),
});

export type MonitoringAttempt = v.InferOutput<typeof monitoringAttemptSchema>;
export type AttemptPage = v.InferOutput<typeof attemptPageSchema>;
export type MonitoringCapture = v.InferOutput<typeof monitoringCaptureSchema>;
export type CapturePage = v.InferOutput<typeof capturePageSchema>;
