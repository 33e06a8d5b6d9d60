import { ownLabel } from '../format/own-label';
import { formatDateTime } from './report-format';
import type { CompanyRef } from './report-records';
import type { DigestMember, ReportRun, ReportSchedule, ReportScheduleInput, Section } from './schedule-records';

export const timeZoneChoices = [
  'UTC',
  'America/New_York',
  'America/Chicago',
  'America/Denver',
  'America/Los_Angeles',
  'America/Sao_Paulo',
  'Europe/London',
  'Europe/Paris',
  'Asia/Tokyo',
  'Australia/Sydney',
];

export const sectionLabels: Record<Section, string> = {
  monitoring: 'Monitoring activity',
  changes: 'Changes',
  intelligence: 'Intelligence',
  geographic: 'Geographic Captures',
};

const frequencyLabels: Record<string, string> = { daily: 'Daily', weekly: 'Weekly', monthly: 'Monthly' };
export const frequencyLabel = (frequency: string) => ownLabel(frequencyLabels, frequency) ?? frequency;

const runStatusLabels: Record<string, string> = { completed: 'Completed', failed: 'Failed', running: 'Generating' };
export const runStatusLabel = (status: string) => ownLabel(runStatusLabels, status) ?? 'Pending';

function machineTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
  } catch {
    return 'UTC';
  }
}

export function defaultScheduleInput(): ReportScheduleInput {
  return {
    name: 'Weekly report',
    frequency: 'weekly',
    timeZone: machineTimeZone(),
    companyIds: null,
    sections: ['monitoring', 'changes', 'intelligence', 'geographic'],
    enabled: true,
    emailEnabled: false,
    emailMode: 'meaningful',
    emailRecipientIds: null,
  };
}

// The nine editable keys of a schedule, in the order the service expects.
export function scheduleInputOf(schedule: ReportSchedule): ReportScheduleInput {
  const { name, frequency, timeZone, companyIds, sections, enabled, emailEnabled, emailMode, emailRecipientIds } =
    schedule;
  return { name, frequency, timeZone, companyIds, sections, enabled, emailEnabled, emailMode, emailRecipientIds };
}

export function digestStatusText(run: Pick<ReportRun, 'digest'>): string | null {
  const digest = run.digest;
  if (!digest) return null;
  const sent = digest.pending + digest.accepted + digest.confirmed + digest.failed;
  if (digest.quiet && sent === 0 && digest.skipped > 0) return 'Email not sent — no meaningful changes';
  if (sent + digest.skipped === 0) return 'Email off for this report';
  const parts: [number, string][] = [
    [digest.confirmed, 'delivered'],
    [digest.accepted, 'accepted by the provider'],
    [digest.pending, 'queued'],
    [digest.failed, 'failed'],
    [digest.skipped, 'skipped'],
  ];
  return `Email: ${parts
    .filter(([value]) => value !== 0)
    .map(([value, label]) => `${value} ${label}`)
    .join(', ')}`;
}

export function recipientSummary(schedule: ReportSchedule, members: DigestMember[]): string {
  if (!schedule.emailEnabled) return 'Email off';
  const ids = schedule.emailRecipientIds ?? [];
  const emails = ids.flatMap((id) => members.filter((member) => member.id === id).map((member) => member.email));
  const who = emails.length > 0 ? emails.join(', ') : ids.length === 1 ? '1 recipient' : `${ids.length} recipients`;
  const mode = schedule.emailMode === 'always' ? 'always sends' : 'meaningful changes only';
  return `Email on · ${who} · ${mode}${schedule.viewerOptedOut ? ' · you opted out' : ''}`;
}

export function scheduleCompaniesText(companyIds: string[] | null, companies: CompanyRef[]): string {
  if (!companyIds || companyIds.length === 0) return 'All companies';
  if (companyIds.length === 1) return companies.find((company) => company.id === companyIds[0])?.name ?? '1 company';
  return `${companyIds.length} companies`;
}

export const nextRunText = (nextRunAt: string | null) =>
  nextRunAt === null ? 'not scheduled' : formatDateTime(nextRunAt);
