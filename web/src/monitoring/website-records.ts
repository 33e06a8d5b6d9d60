import * as v from 'valibot';
import { uuidText } from '../api/uuid';

const optionalText = v.optional(v.nullable(v.string()));

const captureMark = v.object({ observationId: uuidText, capturedAt: v.string(), retainedAt: v.string() });
export type CaptureMark = v.InferOutput<typeof captureMark>;

export const discoveredPageSchema = v.object({
  url: v.string(),
  classification: v.string(),
  monitored: v.boolean(),
  monitorId: v.optional(v.nullable(uuidText)),
  state: v.optional(v.picklist(['available', 'active', 'paused', 'archived'])),
  baseline: v.optional(v.nullable(captureMark)),
  latest: v.optional(v.nullable(captureMark)),
  lastCheckedAt: optionalText,
  lastResult: v.optional(v.nullable(v.picklist(['unchanged', 'retained', 'error']))),
});
export type DiscoveredPage = v.InferOutput<typeof discoveredPageSchema>;

export const discoverySchema = v.object({
  host: v.string(),
  requestedUrl: v.string(),
  finalUrl: v.string(),
  capturedAt: v.string(),
  pages: v.array(discoveredPageSchema),
});
export type Discovery = v.InferOutput<typeof discoverySchema>;

export const discoveryReplySchema = v.object({ discovery: v.nullable(discoverySchema) });
export const selectionReplySchema = v.object({ pages: v.array(discoveredPageSchema) });

export const observationRefSchema = v.object({
  observation: v.object({
    observationId: uuidText,
    capturedAt: v.string(),
    retainedAt: v.string(),
    httpStatus: v.pipe(v.number(), v.integer()),
  }),
});

export const checkResultSchema = v.variant('result', [
  v.object({ result: v.literal('unchanged'), observationId: uuidText, checkedAt: v.string() }),
  v.object({
    result: v.literal('retained'),
    observationId: uuidText,
    changeId: uuidText,
    capturedAt: v.string(),
    httpStatus: v.pipe(v.number(), v.integer()),
    facets: v.array(v.picklist(['text', 'http_status', 'final_url'])),
  }),
  v.object({ result: v.literal('discarded'), observationId: uuidText }),
]);
