import { ownLabel } from '../format/own-label';
import type { MonitoringCapture } from './check-history-records';

const statusLabels: Record<string, string> = {
  queued: 'Queued',
  processing: 'Processing',
  completed: 'Completed',
  failed: 'Failed',
  skipped: 'Skipped',
};
const outcomeLabels: Record<string, string> = {
  unchanged: 'No change',
  retained: 'Change detected',
  baseline: 'Baseline captured',
  discarded: 'A newer capture was retained',
};

export const statusLabel = (status: string): string => ownLabel(statusLabels, status) ?? status;
export const triggerLabel = (trigger: string): string => (trigger === 'manual' ? 'Manual' : 'Scheduled');
export const actionLabel = (action: string): string => (action === 'baseline' ? 'Baseline' : 'Check');
export const outcomeLabel = (outcome: string | null): string | null =>
  outcome === null ? null : (ownLabel(outcomeLabels, outcome) ?? null);

export function durationText(milliseconds: number | null, status: string): string {
  if (status === 'processing' || milliseconds === null) return 'In progress';
  if (milliseconds < 1000) return `${milliseconds} ms`;
  return `${(milliseconds / 1000).toFixed(1)} s`;
}

// The region's name in the user's language, or the code when the platform has none.
export function localRegionName(code: string): string {
  try {
    return new Intl.DisplayNames(undefined, { type: 'region', fallback: 'none' }).of(code) || code;
  } catch {
    return code;
  }
}

export function captureArtifactBase(capture: MonitoringCapture): string {
  return capture.kind === 'geographic'
    ? `/v1/geographic-captures/${encodeURIComponent(capture.id)}/artifacts`
    : `/v1/observations/${encodeURIComponent(capture.observationId ?? '')}/artifacts`;
}

export function captureFileBase(capture: MonitoringCapture): string {
  return capture.kind === 'geographic' ? `geographic-${capture.country ?? ''}-${capture.id}` : 'capture';
}

// A standard capture without its observation has no evidence to fetch.
export function captureHasEvidence(capture: MonitoringCapture): boolean {
  return capture.evidenceAvailable && (capture.kind === 'geographic' || Boolean(capture.observationId));
}
