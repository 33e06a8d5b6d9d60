import * as v from 'valibot';
import { uuidText } from '../api/uuid';
import { facets } from '../changes/change-records';

const count = v.pipe(v.number(), v.integer());

const recentChangeSchema = v.object({
  id: uuidText,
  createdAt: v.string(),
  canonicalUrl: v.string(),
  companies: v.array(v.object({ id: uuidText, name: v.string() })),
  facets: v.array(v.picklist(facets)),
  kind: v.string(),
  title: v.nullable(v.string()),
  beforeText: v.nullable(v.string()),
  afterText: v.nullable(v.string()),
  beforeCapturedAt: v.string(),
  afterCapturedAt: v.string(),
  beforeHttpStatus: count,
  afterHttpStatus: count,
  beforeFinalUrl: v.string(),
  afterFinalUrl: v.string(),
});

const companyActivitySchema = v.object({
  id: uuidText,
  name: v.string(),
  hosts: v.array(v.string()),
  changes: count,
  latestKind: v.nullable(v.string()),
  trend: v.array(count),
});

export const dashboardSnapshotSchema = v.object({
  generatedAt: v.string(),
  windowStart: v.string(),
  offsetMinutes: count,
  companies: v.object({ monitored: count, addedThisWeek: count }),
  pages: v.object({ monitored: count }),
  changes: v.object({ inWindow: count, inLast24Hours: count }),
  intelligence: v.object({ inWindow: count, inLast24Hours: count }),
  recentChanges: v.array(recentChangeSchema),
  companyActivity: v.array(companyActivitySchema),
  changeTypes: v.array(v.object({ kind: v.string(), count })),
  days: v.array(v.object({ date: v.string(), count })),
});

export type DashboardSnapshot = v.InferOutput<typeof dashboardSnapshotSchema>;
export type RecentChange = v.InferOutput<typeof recentChangeSchema>;
