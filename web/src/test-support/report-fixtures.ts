// Records as the service sends them, for the report and schedule tests.
import { uuid } from './uuid';

export { uuid };

export function reportRecord(overrides: Record<string, unknown> = {}) {
  return {
    generatedAt: '2026-03-07T10:00:00Z',
    periodLabel: 'Last 7 days',
    rangeStart: '2026-03-01T05:00:00Z',
    rangeEnd: '2026-03-08T05:00:00Z',
    offsetMinutes: 300,
    company: null,
    retentionDays: 90,
    summary: {
      pagesMonitored: 12,
      checksPerformed: 1234,
      failedChecks: 2,
      changesDetected: 1,
      intelligenceEvents: 0,
      geographicCaptures: 0,
    },
    days: [
      { date: '2026-03-06', checks: 10, changes: 0 },
      { date: '2026-03-07', checks: 20, changes: 1 },
    ],
    changes: [],
    intelligence: [],
    geographic: [],
    truncation: { changes: false, intelligence: false, geographic: false, limit: 100 },
    ...overrides,
  };
}

export function scheduleRecord(n: number, overrides: Record<string, unknown> = {}) {
  return {
    id: uuid(n),
    name: `Schedule ${n}`,
    frequency: 'weekly',
    timeZone: 'UTC',
    companyIds: null,
    sections: ['monitoring', 'changes', 'intelligence', 'geographic'],
    enabled: true,
    emailEnabled: false,
    emailMode: 'meaningful',
    emailRecipientIds: null,
    viewerOptedOut: false,
    nextRunAt: null,
    lastStartedAt: null,
    lastCompletedAt: null,
    lastError: null,
    createdAt: '2026-03-01T00:00:00Z',
    updatedAt: '2026-03-01T00:00:00Z',
    ...overrides,
  };
}

export function runRecord(n: number, overrides: Record<string, unknown> = {}) {
  return {
    id: uuid(n),
    scheduleId: null,
    status: 'completed',
    frequency: 'weekly',
    timeZone: 'UTC',
    periodStart: '2026-03-01T00:00:00Z',
    periodEnd: '2026-03-08T00:00:00Z',
    periodLabel: `Run ${n}`,
    companyIds: null,
    sections: ['monitoring'],
    summary: null,
    errorMessage: null,
    attempts: 1,
    emailDigestReady: false,
    digest: null,
    startedAt: null,
    completedAt: null,
    createdAt: '2026-03-08T00:00:00Z',
    documentAvailable: true,
    ...overrides,
  };
}
