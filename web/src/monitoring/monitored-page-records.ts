import * as v from 'valibot';

export type MonitorAction = 'pause' | 'resume' | 'archive' | 'restore' | 'correct-url' | 'replace';
export type LifecycleAction = Extract<MonitorAction, 'pause' | 'resume' | 'archive' | 'restore'>;
export type RetargetAction = Extract<MonitorAction, 'correct-url' | 'replace'>;

const optionalText = v.optional(v.nullable(v.string()));

export const monitoredPageSchema = v.object({
  id: v.string(),
  companyId: v.string(),
  companyName: v.string(),
  url: v.string(),
  active: v.boolean(),
  state: v.optional(v.picklist(['active', 'paused', 'archived'])),
  companyArchived: v.optional(v.boolean()),
  hasBaseline: v.boolean(),
  busy: v.boolean(),
  eligible: v.nullable(v.boolean()),
  status: v.nullable(v.string()),
  message: v.nullable(v.string()),
  pageClassification: optionalText,
  lastCheckedAt: optionalText,
  lastChangeAt: optionalText,
});
export type MonitoredPage = v.InferOutput<typeof monitoredPageSchema>;

export const monitoringSnapshotSchema = v.object({
  canManage: v.boolean(),
  pages: v.array(monitoredPageSchema),
});
export type MonitoringSnapshot = v.InferOutput<typeof monitoringSnapshotSchema>;

export const queueResultSchema = v.object({ queued: v.number(), skipped: v.number() });
export type QueueResult = v.InferOutput<typeof queueResultSchema>;

export type PageState = 'active' | 'paused' | 'archived';
export type QueueAction = 'baseline' | 'check';

// {used, allowance} when the usage reply had both numbers, null when it did not or failed.
export type SlotFigures = { used: number; allowance: number } | null;

export const pageKindLabels: Record<string, string> = {
  homepage: 'Homepage',
  pricing: 'Pricing',
  product: 'Product',
  feature: 'Feature',
  enterprise: 'Enterprise',
  integration: 'Integration',
  case_study: 'Case Study',
  blog: 'Blog',
  announcement: 'Announcement',
  documentation: 'Documentation',
  careers: 'Careers',
};
