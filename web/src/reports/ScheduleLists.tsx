import type { CompanyRef } from './report-records';
import type { DigestMember, ReportRun, ReportSchedule } from './schedule-records';
import {
  digestStatusText,
  frequencyLabel,
  nextRunText,
  recipientSummary,
  runStatusLabel,
  scheduleCompaniesText,
} from './schedule-text';

export interface ScheduleRowActions {
  onDigest: (schedule: ReportSchedule) => void;
  onEdit: (schedule: ReportSchedule) => void;
  onPause: (schedule: ReportSchedule) => void;
  onDelete: (schedule: ReportSchedule) => void;
}

export function ScheduleList({
  schedules,
  canManage,
  members,
  companies,
  actions,
}: {
  schedules: ReportSchedule[];
  canManage: boolean;
  members: DigestMember[];
  companies: CompanyRef[];
  actions: ScheduleRowActions;
}) {
  return (
    <div class="schedule-list">
      <h3>Schedules</h3>
      {schedules.length === 0 ? (
        <p class="report-secondary">No schedules yet.</p>
      ) : (
        <ul>
          {schedules.map((schedule) => (
            <li key={schedule.id} class="schedule-row">
              <strong>{schedule.name}</strong>
              <p class="report-secondary">
                {`${frequencyLabel(schedule.frequency)} · ${schedule.timeZone} · ${schedule.enabled ? 'Generating' : 'Generation paused'}`}
              </p>
              <p class="report-secondary">{recipientSummary(schedule, members)}</p>
              <p class="report-secondary">
                {`${scheduleCompaniesText(schedule.companyIds, companies)} · Next ${nextRunText(schedule.nextRunAt)}`}
              </p>
              {schedule.lastError !== null && <p class="company-error">{schedule.lastError}</p>}
              <div class="schedule-actions no-print">
                {schedule.emailEnabled && (
                  <button type="button" class="quiet-button" onClick={() => actions.onDigest(schedule)}>
                    {schedule.viewerOptedOut ? 'Resume my digest' : 'Stop emailing me'}
                  </button>
                )}
                {canManage && (
                  <>
                    <button type="button" class="quiet-button" onClick={() => actions.onEdit(schedule)}>
                      Edit
                    </button>
                    <button type="button" class="quiet-button" onClick={() => actions.onPause(schedule)}>
                      {schedule.enabled ? 'Pause' : 'Resume'}
                    </button>
                    <button type="button" class="danger-button" onClick={() => actions.onDelete(schedule)}>
                      Delete
                    </button>
                  </>
                )}
              </div>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function runCounts(run: ReportRun): string {
  if (run.summary)
    return `${run.summary.changesDetected} changes · ${run.summary.intelligenceEvents} findings · ${run.summary.geographicCaptures} geographic`;
  return run.errorMessage ?? 'Waiting for generation.';
}

export interface RunRowActions {
  onOpen: (run: ReportRun) => void;
  onCsv: (run: ReportRun) => void;
  onPrint: (run: ReportRun) => void;
}

export function RunList({ runs, actions }: { runs: ReportRun[]; actions: RunRowActions }) {
  return (
    <div class="run-list">
      <h3>Generated reports</h3>
      {runs.length === 0 ? (
        <p class="report-secondary">No generated reports yet.</p>
      ) : (
        <ul>
          {runs.map((run) => {
            const digest = digestStatusText(run);
            return (
              <li key={run.id} class="schedule-row">
                <strong>{run.periodLabel}</strong>
                <p class="report-secondary">
                  {`${runStatusLabel(run.status)} · ${frequencyLabel(run.frequency)} · ${run.timeZone}`}
                </p>
                <p class="report-secondary">{runCounts(run)}</p>
                {digest !== null && <p class="report-secondary">{digest}</p>}
                <div class="schedule-actions no-print">
                  <button type="button" class="quiet-button" onClick={() => actions.onOpen(run)}>
                    Open
                  </button>
                  <button
                    type="button"
                    class="quiet-button"
                    disabled={!run.documentAvailable}
                    onClick={() => actions.onCsv(run)}
                  >
                    CSV
                  </button>
                  <button
                    type="button"
                    class="quiet-button"
                    disabled={!run.documentAvailable}
                    onClick={() => actions.onPrint(run)}
                  >
                    Print
                  </button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
