import * as v from 'valibot';
import { uuidText } from '../api/uuid';

// The report as the service computes it; keys not named here are dropped by valibot's object.
const text = v.string();
const count = v.number();
const nullableText = v.nullable(text);

export const companyRef = v.object({ id: uuidText, name: text });

export const reportSummarySchema = v.object({
  pagesMonitored: count,
  checksPerformed: count,
  failedChecks: count,
  changesDetected: count,
  intelligenceEvents: count,
  geographicCaptures: count,
});

const reading = {
  category: text,
  importance: text,
  title: text,
  summary: text,
  analysis: text,
  confidence: text,
  deterministic: v.boolean(),
};

const findingSchema = v.object({ id: uuidText, ...reading });

const changeSchema = v.object({
  id: uuidText,
  createdAt: text,
  canonicalUrl: text,
  companies: v.array(companyRef),
  facets: v.array(v.picklist(['text', 'http_status', 'final_url'])),
  category: nullableText,
  importance: nullableText,
  title: nullableText,
  findings: v.array(findingSchema),
  beforeObservationId: text,
  afterObservationId: text,
  beforeHttpStatus: count,
  afterHttpStatus: count,
  evidenceAvailable: v.boolean(),
});

const intelligenceSchema = v.object({
  id: uuidText,
  createdAt: text,
  changeId: uuidText,
  canonicalUrl: text,
  companies: v.array(companyRef),
  ...reading,
});

const captureSchema = v.object({
  id: uuidText,
  createdAt: text,
  capturedAt: nullableText,
  url: text,
  country: text,
  observedCountry: nullableText,
  status: text,
  message: nullableText,
  companyName: nullableText,
  evidenceAvailable: v.boolean(),
});

export const reportSchema = v.object({
  generatedAt: text,
  periodLabel: text,
  rangeStart: text,
  rangeEnd: text,
  offsetMinutes: count,
  company: v.nullable(companyRef),
  retentionDays: v.nullable(count),
  summary: reportSummarySchema,
  days: v.array(v.object({ date: text, checks: count, changes: count })),
  changes: v.array(changeSchema),
  intelligence: v.array(intelligenceSchema),
  geographic: v.array(captureSchema),
  truncation: v.object({ changes: v.boolean(), intelligence: v.boolean(), geographic: v.boolean(), limit: count }),
});

export type Report = v.InferOutput<typeof reportSchema>;
export type ReportSummary = v.InferOutput<typeof reportSummarySchema>;
export type ReportDay = Report['days'][number];
export type ReportChange = Report['changes'][number];
export type ReportFinding = ReportChange['findings'][number];
export type ReportIntelligence = Report['intelligence'][number];
export type ReportCapture = Report['geographic'][number];
export type CompanyRef = v.InferOutput<typeof companyRef>;
