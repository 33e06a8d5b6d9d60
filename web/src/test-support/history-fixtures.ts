// Monitoring attempts and captures as the service sends them, for the history tests.
import { uuid } from './uuid';
import type { MonitoringAttempt, MonitoringCapture } from '../monitoring/check-history-records';

export { uuid };

export function attempt(n: number, overrides: Record<string, unknown> = {}): MonitoringAttempt {
  return {
    id: uuid(500 + n),
    url: 'https://northwind.example/pricing',
    host: 'northwind.example',
    trigger: 'scheduled',
    action: 'check',
    status: 'completed',
    outcome: 'unchanged',
    startedAt: '2026-03-04T10:00:00Z',
    finishedAt: '2026-03-04T10:00:02Z',
    durationMs: 1840,
    errorCode: null,
    errorMessage: null,
    observationId: null,
    changeId: null,
    backfilled: false,
    ...overrides,
  } as MonitoringAttempt;
}

export function capture(n: number, overrides: Record<string, unknown> = {}): MonitoringCapture {
  return {
    id: uuid(600 + n),
    kind: 'standard',
    occurredAt: '2026-03-04T10:00:00Z',
    status: 'completed',
    country: null,
    message: null,
    url: 'https://northwind.example/pricing',
    trigger: 'scheduled',
    action: 'check',
    outcome: 'unchanged',
    observationId: uuid(700 + n),
    changeId: null,
    errorCode: null,
    finishedAt: '2026-03-04T10:00:02Z',
    durationMs: 2100,
    backfilled: false,
    evidenceAvailable: true,
    ...overrides,
  } as MonitoringCapture;
}

export const attemptPage = (attempts: unknown[], overrides: Record<string, unknown> = {}) => ({
  attempts,
  limit: 25,
  offset: 0,
  hasMore: false,
  ...overrides,
});

export const capturePage = (captures: unknown[], overrides: Record<string, unknown> = {}) => ({
  captures,
  countries: ['DE', 'JP'],
  limit: 25,
  offset: 0,
  hasMore: false,
  ...overrides,
});
