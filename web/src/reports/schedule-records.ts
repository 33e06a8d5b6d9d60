import * as v from 'valibot';
import { uuidText } from '../api/uuid';
import { reportSchema, reportSummarySchema } from './report-records';

export const frequencies = ['daily', 'weekly', 'monthly'] as const;
export const sections = ['monitoring', 'changes', 'intelligence', 'geographic'] as const;
export type Frequency = string;
export type Section = (typeof sections)[number];
export type EmailMode = 'meaningful' | 'always';

// Frequencies and run statuses the client does not know still show, as they come.
const frequency = v.string();
const nullableIds = v.nullable(v.array(uuidText));
const nullableText = v.nullable(v.string());

export const scheduleSchema = v.object({
  id: uuidText,
  name: v.string(),
  frequency,
  timeZone: v.string(),
  companyIds: nullableIds,
  sections: v.array(v.picklist(sections)),
  enabled: v.boolean(),
  emailEnabled: v.boolean(),
  emailMode: v.picklist(['meaningful', 'always']),
  emailRecipientIds: nullableIds,
  viewerOptedOut: v.boolean(),
  nextRunAt: nullableText,
  lastStartedAt: nullableText,
  lastCompletedAt: nullableText,
  lastError: nullableText,
  createdAt: v.string(),
  updatedAt: v.string(),
});

export const scheduleListSchema = v.object({
  schedules: v.array(scheduleSchema),
  canManage: v.boolean(),
  digestMembers: v.array(v.object({ id: uuidText, email: v.string() })),
});

const digestSchema = v.object({
  pending: v.number(),
  accepted: v.number(),
  confirmed: v.number(),
  failed: v.number(),
  skipped: v.number(),
  quiet: v.boolean(),
});

export const runSchema = v.object({
  id: uuidText,
  scheduleId: v.nullable(uuidText),
  status: v.string(),
  frequency,
  timeZone: v.string(),
  periodStart: v.string(),
  periodEnd: v.string(),
  periodLabel: v.string(),
  companyIds: nullableIds,
  sections: v.array(v.picklist(sections)),
  summary: v.nullable(reportSummarySchema),
  errorMessage: nullableText,
  attempts: v.number(),
  emailDigestReady: v.boolean(),
  digest: v.nullable(digestSchema),
  startedAt: nullableText,
  completedAt: nullableText,
  createdAt: v.string(),
  documentAvailable: v.boolean(),
  document: v.nullish(reportSchema),
});

export const runListSchema = v.object({ runs: v.array(runSchema) });

export type ReportSchedule = v.InferOutput<typeof scheduleSchema>;
export type ReportScheduleList = v.InferOutput<typeof scheduleListSchema>;
export type DigestMember = ReportScheduleList['digestMembers'][number];
export type DigestCounts = v.InferOutput<typeof digestSchema>;
export type ReportRun = v.InferOutput<typeof runSchema>;

// The body of creating and editing a schedule: these nine keys, in this order.
export interface ReportScheduleInput {
  name: string;
  frequency: Frequency;
  timeZone: string;
  companyIds: string[] | null;
  sections: Section[];
  enabled: boolean;
  emailEnabled: boolean;
  emailMode: EmailMode;
  emailRecipientIds: string[] | null;
}
