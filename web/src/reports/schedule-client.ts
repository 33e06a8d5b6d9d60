import * as v from 'valibot';
import { downloadApiFile, requestJson } from '../api/client';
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

const json = { accept: 'application/json' };
const sendsJson = { ...json, 'content-type': 'application/json' };

const call = requestJson;

const schedulePath = (id: string) => `/v1/report-schedules/${encodeURIComponent(id)}`;
export const runPath = (id: string) => `/v1/report-runs/${encodeURIComponent(id)}`;

// `fresh`: a reload after an action, which must not join a request that started before it.
export async function listReportSchedules(signal?: AbortSignal, fresh = false): Promise<ReportScheduleList> {
  const body = await call('/v1/report-schedules', { headers: json, signal, fresh }, 'Schedules could not be loaded.');
  return v.parse(scheduleListSchema, body);
}

export async function listReportRuns(signal?: AbortSignal, fresh = false): Promise<ReportRun[]> {
  const body = await call('/v1/report-runs', { headers: json, signal, fresh }, 'Generated reports could not be loaded.');
  return v.parse(runListSchema, body).runs;
}

export async function getReportRun(runId: string, signal?: AbortSignal): Promise<ReportRun> {
  const body = await call(runPath(runId), { headers: json, signal }, 'Generated report could not be loaded.');
  return v.parse(runSchema, body);
}

export async function createReportSchedule(input: ReportScheduleInput): Promise<ReportSchedule> {
  const body = await call(
    '/v1/report-schedules',
    { method: 'POST', headers: sendsJson, body: JSON.stringify(input) },
    'Schedule could not be created.',
  );
  return v.parse(scheduleSchema, body);
}

export async function updateReportSchedule(
  scheduleId: string,
  changes: ReportScheduleInput | { enabled: boolean },
): Promise<ReportSchedule> {
  const body = await call(
    schedulePath(scheduleId),
    { method: 'PATCH', headers: sendsJson, body: JSON.stringify(changes) },
    'Schedule could not be updated.',
  );
  return v.parse(scheduleSchema, body);
}

export async function deleteReportSchedule(scheduleId: string): Promise<void> {
  await call(schedulePath(scheduleId), { method: 'DELETE' }, 'Schedule could not be deleted.');
}

export async function setDigestOptOut(scheduleId: string, optedOut: boolean): Promise<void> {
  await call(
    `${schedulePath(scheduleId)}/digest-opt-out`,
    { method: 'PUT', headers: sendsJson, body: JSON.stringify({ optedOut }) },
    'Digest preference could not be saved.',
  );
}

export const downloadRunCsv = (runId: string) =>
  downloadApiFile(`${runPath(runId)}?format=csv`, 'quorvane-scheduled-report.csv');
