import { downloadApiFile } from '../api/download-file';
import { errorRecordReading, fetchReply } from '../api/read-reply';
import { timeZoneOffsetMinutes } from './report-format';
import { reportSchema, type Report } from './report-records';

export type ReportPreset = 7 | 30 | 90 | 'custom';

export interface ReportQuery {
  preset: ReportPreset;
  from: string;
  to: string;
  companyId: string;
  format?: string;
}

export const reportFallback = 'The report could not be loaded.';

// The service reads the keys in this order; the offset comes first so every period is local.
export function reportPath(query: ReportQuery, offsetMinutes = timeZoneOffsetMinutes()): string {
  const params = new URLSearchParams({ offsetMinutes: String(offsetMinutes) });
  if (query.preset === 'custom') {
    params.append('from', query.from);
    params.append('to', query.to);
  } else params.append('preset', String(query.preset));
  if (query.companyId) params.append('companyId', query.companyId);
  if (query.format) params.append('format', query.format);
  return `/v1/reports?${params.toString()}`;
}

// Dates compare as text: both are YYYY-MM-DD.
export const queryReady = (query: ReportQuery) =>
  query.preset !== 'custom' || (query.from !== '' && query.to !== '' && query.from <= query.to);

export function loadReport(path: string, signal?: AbortSignal): Promise<Report> {
  const options = { headers: { accept: 'application/json' }, signal };
  return fetchReply(path, options, errorRecordReading(reportSchema, reportFallback));
}

export const exportReport = (path: string) => downloadApiFile(`${path}&format=csv`, 'quorvane-report.csv');
