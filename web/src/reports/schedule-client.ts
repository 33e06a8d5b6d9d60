import { jsonRequest } from '../api/client';
import { downloadApiFile } from '../api/download-file';
import { errorRecordReading as reading, fetchReply } from '../api/read-reply';
import {
  runListSchema,
  runSchema,
  scheduleListSchema,
  scheduleSchema,
  type ReportRun,
  type ReportSchedule,
  type ReportScheduleInput,
  type ReportScheduleList,
} from './schedule-records';

const accept = { accept: 'application/json' };
const sending = (method: string, body: unknown) => ({
  ...jsonRequest(method, body),
  headers: { ...accept, 'content-type': 'application/json' },
});

const schedulePath = (id: string) => `/v1/report-schedules/${encodeURIComponent(id)}`;
export const runPath = (id: string) => `/v1/report-runs/${encodeURIComponent(id)}`;

// `fresh`: a reload after an action, which must not join a request that started before it.
export function listReportSchedules(signal?: AbortSignal, fresh = false): Promise<ReportScheduleList> {
  const options = { headers: accept, signal, fresh };
  return fetchReply('/v1/report-schedules', options, reading(scheduleListSchema, 'Schedules could not be loaded.'));
}

export async function listReportRuns(signal?: AbortSignal, fresh = false): Promise<ReportRun[]> {
  const options = { headers: accept, signal, fresh };
  return (
    await fetchReply('/v1/report-runs', options, reading(runListSchema, 'Generated reports could not be loaded.'))
  ).runs;
}

export function getReportRun(runId: string, signal?: AbortSignal): Promise<ReportRun> {
  return fetchReply(
    runPath(runId),
    { headers: accept, signal },
    reading(runSchema, 'Generated report could not be loaded.'),
  );
}

export function createReportSchedule(input: ReportScheduleInput): Promise<ReportSchedule> {
  return fetchReply(
    '/v1/report-schedules',
    sending('POST', input),
    reading(scheduleSchema, 'Schedule could not be created.'),
  );
}

export function updateReportSchedule(
  scheduleId: string,
  changes: ReportScheduleInput | { enabled: boolean },
): Promise<ReportSchedule> {
  return fetchReply(
    schedulePath(scheduleId),
    sending('PATCH', changes),
    reading(scheduleSchema, 'Schedule could not be updated.'),
  );
}

export function deleteReportSchedule(scheduleId: string): Promise<void> {
  return fetchReply(
    schedulePath(scheduleId),
    { method: 'DELETE' },
    reading(undefined, 'Schedule could not be deleted.'),
  );
}

export function setDigestOptOut(scheduleId: string, optedOut: boolean): Promise<void> {
  const address = `${schedulePath(scheduleId)}/digest-opt-out`;
  return fetchReply(address, sending('PUT', { optedOut }), reading(undefined, 'Digest preference could not be saved.'));
}

export const downloadRunCsv = (runId: string) =>
  downloadApiFile(`${runPath(runId)}?format=csv`, 'quorvane-scheduled-report.csv');
