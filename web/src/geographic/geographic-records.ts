import * as v from 'valibot';
import { uuidText } from '../api/uuid';

const nullableText = v.nullable(v.string());

export const geographicQuotaSchema = v.object({
  addonKey: v.nullable(v.picklist(['geo_basic', 'geo_plus', 'geo_pro'])),
  status: v.string(),
  allowance: v.number(),
  used: v.number(),
  remaining: v.number(),
  enabled: v.boolean(),
  retentionDays: v.nullable(v.number()),
  planIntervalMs: v.optional(v.nullable(v.number())),
});

export const geographicCountrySchema = v.object({ code: v.string(), name: v.string() });

export const geographicScheduleSchema = v.object({
  id: v.string(),
  monitorId: v.string(),
  country: v.string(),
  intervalMs: v.nullable(v.number()),
  enabled: v.boolean(),
  nextRunAt: nullableText,
  lastEnqueuedAt: nullableText,
  lastCompletedAt: nullableText,
});

export const geographicJobSchema = v.object({
  // It names the evidence files saved from the job.
  id: uuidText,
  monitorId: v.string(),
  url: v.string(),
  country: v.string(),
  status: v.string(),
  message: nullableText,
  trigger: v.optional(v.picklist(['manual', 'scheduled'])),
  outcome: v.optional(v.nullable(v.picklist(['baseline', 'unchanged', 'retained']))),
  changeId: v.optional(nullableText),
  capturedAt: nullableText,
  observedCountry: nullableText,
  evidenceAvailable: v.boolean(),
});

export const geographicPanelDataSchema = v.object({
  quota: geographicQuotaSchema,
  canManage: v.boolean(),
  countries: v.array(geographicCountrySchema),
  schedules: v.optional(v.array(geographicScheduleSchema), []),
  estimatedMonthlyCaptures: v.optional(v.number(), 0),
  jobs: v.array(geographicJobSchema),
});

export type GeographicQuota = v.InferOutput<typeof geographicQuotaSchema>;
export type GeographicCountry = v.InferOutput<typeof geographicCountrySchema>;
export type GeographicSchedule = v.InferOutput<typeof geographicScheduleSchema>;
export type GeographicJob = v.InferOutput<typeof geographicJobSchema>;
export type GeographicPanelData = v.InferOutput<typeof geographicPanelDataSchema>;
