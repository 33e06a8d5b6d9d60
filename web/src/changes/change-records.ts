import * as v from 'valibot';
import { uuidText } from '../api/uuid';

export const facets = ['text', 'http_status', 'final_url'] as const;
export type Facet = (typeof facets)[number];

const companyRef = v.object({ id: uuidText, name: v.string() });
const capture = v.object({ capturedAt: v.string(), httpStatus: v.pipe(v.number(), v.integer()), finalUrl: v.string() });

const changeKeys = {
  id: uuidText,
  createdAt: v.string(),
  canonicalTargetId: uuidText,
  canonicalUrl: v.string(),
  companies: v.array(companyRef),
  facets: v.array(v.picklist(facets)),
  country: v.optional(v.nullable(v.string()), null),
};

export const changeSchema = v.object({ ...changeKeys, before: capture, after: capture });
export const changeFeedSchema = v.object({ changes: v.array(changeSchema), limit: v.pipe(v.number(), v.integer()) });

export const observationSchema = v.object({
  id: uuidText,
  capturedAt: v.string(),
  retainedAt: v.string(),
  requestedUrl: v.string(),
  finalUrl: v.string(),
  httpStatus: v.pipe(v.number(), v.integer()),
  contentHash: v.string(),
  textHash: v.string(),
});

export const factKinds = ['document_title', 'h1', 'h2', 'primary_action', 'navigation'] as const;
export const factChanges = ['changed', 'added', 'removed', 'label_changed', 'destination_changed'] as const;
const nullableText = v.nullable(v.string());

export const structuredFactSchema = v.object({
  kind: v.picklist(factKinds),
  change: v.picklist(factChanges),
  before: nullableText,
  after: nullableText,
  beforeHref: nullableText,
  afterHref: nullableText,
});

export const intelligenceEventSchema = v.object({
  id: uuidText,
  createdAt: v.string(),
  changeId: uuidText,
  canonicalTargetId: uuidText,
  canonicalUrl: v.string(),
  companies: v.array(companyRef),
  category: v.string(),
  importance: v.string(),
  title: v.string(),
  summary: v.string(),
  analysis: v.string(),
  confidence: v.string(),
  deterministic: v.boolean(),
});

export const interpretations = [
  'pending',
  'queued',
  'analyzing',
  'current',
  'failed',
  'none',
  'not_needed',
  'allowance',
  'unavailable',
  'provider_unavailable',
] as const;

const provenanceSchema = v.object({
  id: uuidText,
  promptVersion: v.string(),
  outputSchemaVersion: v.string(),
  taxonomyVersion: v.string(),
  provider: v.string(),
  model: v.string(),
  status: v.string(),
  createdAt: v.string(),
  supersededAt: nullableText,
});

export const changeAnalysisSchema = v.object({
  interpretation: v.picklist(interpretations),
  provenance: v.optional(provenanceSchema),
  events: v.array(intelligenceEventSchema),
});

export const structuredChangesSchema = v.nullable(
  v.object({ algorithmVersion: v.literal('1'), bounded: v.boolean(), facts: v.array(structuredFactSchema) }),
);

const textPayload = v.object({
  beforeSha256: v.string(),
  afterSha256: v.string(),
  normalizedBeforeSha256: v.string(),
  normalizedAfterSha256: v.string(),
  unifiedDiff: v.string(),
  truncated: v.boolean(),
});
const integer = v.pipe(v.number(), v.integer());

export const changeDetailSchema = v.object({
  ...changeKeys,
  differVersion: v.string(),
  noiseRuleVersion: v.string(),
  factualPayload: v.object({
    text: v.optional(textPayload),
    http_status: v.optional(v.object({ before: integer, after: integer })),
    final_url: v.optional(v.object({ before: v.string(), after: v.string() })),
  }),
  structuredChanges: structuredChangesSchema,
  before: observationSchema,
  after: observationSchema,
  intelligence: changeAnalysisSchema,
});
export const changeDetailReplySchema = v.object({ change: changeDetailSchema });

export const intelligenceFeedSchema = v.object({ events: v.array(intelligenceEventSchema), limit: integer });

export type CompanyRef = v.InferOutput<typeof companyRef>;
export type Change = v.InferOutput<typeof changeSchema>;
export type ChangeFeed = v.InferOutput<typeof changeFeedSchema>;
export type Observation = v.InferOutput<typeof observationSchema>;
export type StructuredFact = v.InferOutput<typeof structuredFactSchema>;
export type StructuredChangesRecord = v.InferOutput<typeof structuredChangesSchema>;
export type IntelligenceEvent = v.InferOutput<typeof intelligenceEventSchema>;
export type Interpretation = (typeof interpretations)[number];
export type ChangeAnalysis = v.InferOutput<typeof changeAnalysisSchema>;
export type ChangeDetail = v.InferOutput<typeof changeDetailSchema>;
export type IntelligenceFeed = v.InferOutput<typeof intelligenceFeedSchema>;
