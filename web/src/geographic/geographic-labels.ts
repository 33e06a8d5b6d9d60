import { ownLabel } from '../format/own-label';
import type { GeographicQuota } from './geographic-records';

export const defaultIntervalMs = 43_200_000;

export const offeredIntervals: { label: string; intervalMs: number }[] = [
  { label: 'Every 6 hours', intervalMs: 21_600_000 },
  { label: 'Every 12 hours', intervalMs: defaultIntervalMs },
  { label: 'Every 24 hours', intervalMs: 86_400_000 },
  { label: 'Every hour', intervalMs: 3_600_000 },
];

const addonNames: Record<string, string> = { geo_basic: 'Geo Basic', geo_plus: 'Geo Plus', geo_pro: 'Geo Pro' };

export function intervalLabel(intervalMs: number | null): string {
  const offered = offeredIntervals.find((entry) => entry.intervalMs === intervalMs);
  if (offered) return offered.label;
  return intervalMs ? `Every ${intervalMs / 3_600_000} hours` : 'On demand only';
}

export function quotaLineText(quota: GeographicQuota): string {
  let line = quota.addonKey
    ? `${ownLabel(addonNames, quota.addonKey)} · ${quota.status}`
    : 'No Geographic Capture add-on';
  if (quota.allowance > 0) {
    const n = (value: number) => value.toLocaleString();
    line += ` · ${n(quota.used)} of ${n(quota.allowance)} used · ${n(quota.remaining)} remaining in the current 30-day window`;
  }
  return line;
}

// The user's locale's default date-and-time form; a text that is no date is shown as it came.
export function localDateTime(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleString();
}

export function evidenceFileName(country: string, jobId: string, extension: string): string {
  return `geographic-${country}-${jobId}.${extension}`;
}
