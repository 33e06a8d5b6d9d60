import { useEffect, useRef, useState } from 'preact/hooks';
import { errorText } from '../api/errors';
import { useOrganizationKey } from '../loading/organization-key';
import { useLoad } from '../loading/use-load';
import { printPage } from './print-page';
import type { CompanyRef } from './report-records';
import { ReportDocument } from './ReportDocument';
import {
  createReportSchedule,
  deleteReportSchedule,
  downloadRunCsv,
  getReportRun,
  listReportRuns,
  listReportSchedules,
  setDigestOptOut,
  updateReportSchedule,
} from './schedule-client';
import type { DigestMember, ReportRun, ReportSchedule, ReportScheduleInput } from './schedule-records';
import { defaultScheduleInput, runStatusLabel, scheduleInputOf } from './schedule-text';
import { ScheduleEditor } from './ScheduleEditor';
import { RunList, ScheduleList } from './ScheduleLists';

export interface SchedulesPanelProps {
  companies: CompanyRef[];
  // Whether the screen shows its report above the panel.
  reportShown?: boolean;
  onOpenChange: (changeId: string) => void;
  search: string;
  onSearchChange?: (search: string) => void;
}

interface Loaded {
  schedules: ReportSchedule[];
  runs: ReportRun[];
  canManage: boolean;
  members: DigestMember[];
}

// The schedules and the generated runs, loaded together.
async function fetchPanel(signal?: AbortSignal, fresh = false): Promise<Loaded> {
  const [list, runs] = await Promise.all([listReportSchedules(signal, fresh), listReportRuns(signal, fresh)]);
  return { schedules: list.schedules, canManage: list.canManage, members: list.digestMembers, runs };
}

const loadFallback = 'Scheduled reports could not be loaded.';
const digestFallback = 'Digest preference could not be saved.';
const unsubscribedText = 'You will no longer receive this digest. Change notification emails are unchanged.';

function RunViewer({
  run,
  reportShown,
  onClose,
  onOpenChange,
  onEvidenceError,
}: {
  run: ReportRun;
  reportShown: boolean;
  onClose: () => void;
  onOpenChange: (changeId: string) => void;
  onEvidenceError: (message: string) => void;
}) {
  const status = runStatusLabel(run.status);
  const viewer = useRef<HTMLDivElement>(null);
  // The viewer opens below both lists: bring it into sight, and again when the screen's own
  // report arrives above it after a link opened the run, which pushes it out of sight.
  useEffect(() => viewer.current?.scrollIntoView?.({ block: 'start' }), [run.id, reportShown]);
  let missing = 'This report is still pending.';
  if (run.status === 'failed') missing = run.errorMessage ?? 'Generation failed.';
  else if (run.status === 'completed')
    missing = 'Report content is outside the retention window. Summary metadata is kept for later digests.';
  return (
    <div class="run-viewer" ref={viewer}>
      <div class="run-viewer-bar no-print">
        <span>{`${run.periodLabel} · ${status}`}</span>
        <button type="button" class="quiet-button" onClick={onClose}>
          Close
        </button>
      </div>
      {run.document ? (
        <ReportDocument report={run.document} onOpenChange={onOpenChange} onEvidenceError={onEvidenceError} />
      ) : (
        <p class="company-state">{missing}</p>
      )}
    </div>
  );
}

export function SchedulesPanel({ companies, reportShown = false, onOpenChange, search, onSearchChange }: SchedulesPanelProps) {
  const organizationKey = useOrganizationKey();
  // Read after every await: a reply for an organization the user has left is dropped.
  const keyRef = useRef(organizationKey);
  keyRef.current = organizationKey;
  const [error, setError] = useState<string | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [form, setForm] = useState<ReportScheduleInput>(defaultScheduleInput);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [openRun, setOpenRun] = useState<{ key: string; run: ReportRun } | null>(null);
  const seenKey = useRef(organizationKey);

  const loaded = useLoad('schedules', (signal) => fetchPanel(signal), loadFallback);
  const current = loaded.state.status === 'ready' ? loaded.state.data : null;
  const loadError = loaded.state.status === 'error' ? loaded.state.message : loaded.failure;
  const shownRun = openRun?.key === organizationKey ? openRun.run : null;
  const stillCurrent = (key: string) => keyRef.current === key;

  // The reload after an action asks anew: a request sent before the action cannot show it.
  async function reloadAfter(key: string): Promise<void> {
    const data = await fetchPanel(undefined, true);
    if (stillCurrent(key)) loaded.setData(data);
  }

  // An action, then its status, then a fresh load; failures of either show in the error line.
  async function act(action: () => Promise<unknown>, done: string, fallback: string, loadFailure = loadFallback) {
    const key = keyRef.current;
    setError(null);
    setStatus(null);
    try {
      await action();
    } catch (failure) {
      if (stillCurrent(key)) setError(errorText(failure, fallback));
      return;
    }
    if (!stillCurrent(key)) return;
    setStatus(done);
    try {
      await reloadAfter(key);
    } catch (failure) {
      if (stillCurrent(key)) setError(errorText(failure, loadFailure));
    }
  }

  // Another organization starts the panel's own state over.
  useEffect(() => {
    if (seenKey.current === organizationKey) return;
    seenKey.current = organizationKey;
    setForm(defaultScheduleInput());
    setEditingId(null);
    setStatus(null);
    setError(null);
  }, [organizationKey]);

  useEffect(() => {
    const params = new URLSearchParams(search.replace(/^\?/, ''));
    const key = organizationKey;
    let ignored = false;
    const runId = params.get('run');
    if (runId !== null)
      getReportRun(runId).then(
        (run) => {
          if (!ignored && stillCurrent(key)) setOpenRun({ key, run });
        },
        (failure: unknown) => {
          if (!ignored && stillCurrent(key)) setError(errorText(failure, 'This report is no longer available.'));
        },
      );
    const scheduleId = params.get('schedule');
    if (params.get('digest') === 'unsubscribe' && scheduleId !== null) {
      // The opt-out runs once: the link leaves the address before anything else can re-read it.
      params.delete('digest');
      params.delete('schedule');
      onSearchChange?.(params.toString());
      setDigestOptOut(scheduleId, true)
        .then(() => (stillCurrent(key) ? reloadAfter(key) : undefined))
        .then(
          () => stillCurrent(key) && setStatus(unsubscribedText),
          (failure: unknown) => stillCurrent(key) && setError(errorText(failure, digestFallback)),
        );
    }
    return () => {
      ignored = true;
    };
  }, [search, organizationKey]);

  const openRunById = (run: ReportRun, fallback: string, print: boolean) => {
    const key = keyRef.current;
    getReportRun(run.id).then(
      (full) => {
        if (!stillCurrent(key)) return;
        setOpenRun({ key, run: full });
        if (print) setTimeout(() => printPage('run'), 50);
      },
      (failure: unknown) => stillCurrent(key) && setError(errorText(failure, fallback)),
    );
  };

  const resetForm = () => {
    setEditingId(null);
    setForm(defaultScheduleInput());
  };

  const save = async () => {
    setSaving(true);
    const editing = editingId;
    await act(
      async () => {
        if (editing !== null) await updateReportSchedule(editing, form);
        else await createReportSchedule(form);
        resetForm();
      },
      editing !== null ? 'Schedule updated.' : 'Schedule created.',
      'Schedule could not be saved.',
      'Schedule could not be saved.',
    );
    setSaving(false);
  };

  const schedules = current?.schedules ?? [];
  const members = current?.members ?? [];
  return (
    <section class="schedules-panel panel" aria-labelledby="scheduled-reports-heading">
      <div class="schedules-head">
        <h2 id="scheduled-reports-heading">Scheduled reports</h2>
        <p class="report-secondary">
          Recurring snapshots reuse the same report calculations. Email delivery is separate and stays off until you
          turn it on. Change notification emails are configured separately in Settings.
        </p>
      </div>
      {(error ?? loadError) !== null && (
        <p class="company-error" role="alert">
          {error ?? loadError}
        </p>
      )}
      {status !== null && (
        <p class="settings-message" role="status">
          {status}
        </p>
      )}
      {current?.canManage ? (
        <ScheduleEditor
          form={form}
          editing={editingId !== null}
          saving={saving}
          companies={companies}
          members={members}
          onChange={setForm}
          onSubmit={() => void save()}
          onCancel={resetForm}
        />
      ) : (
        <p class="report-secondary">An administrator can create and edit report schedules.</p>
      )}
      <div class="schedule-columns">
        <ScheduleList
          schedules={schedules}
          canManage={current?.canManage ?? false}
          members={members}
          companies={companies}
          actions={{
            onDigest: (schedule) =>
              void act(
                () => setDigestOptOut(schedule.id, !schedule.viewerOptedOut),
                schedule.viewerOptedOut
                  ? 'You will receive this digest again.'
                  : 'You opted out of this digest. Change notification emails are unchanged.',
                digestFallback,
              ),
            onEdit: (schedule) => {
              setEditingId(schedule.id);
              setForm(scheduleInputOf(schedule));
              setStatus(null);
            },
            onPause: (schedule) =>
              void act(
                () => updateReportSchedule(schedule.id, { enabled: !schedule.enabled }),
                schedule.enabled ? 'Schedule paused.' : 'Schedule resumed.',
                'Schedule could not be updated.',
              ),
            onDelete: (schedule) =>
              void act(
                () => deleteReportSchedule(schedule.id),
                'Schedule deleted. Generated reports are kept.',
                'Schedule could not be deleted.',
              ),
          }}
        />
        <RunList
          runs={current?.runs ?? []}
          actions={{
            onOpen: (run) => openRunById(run, 'Report could not be opened.', false),
            onCsv: (run) => {
              setError(null);
              downloadRunCsv(run.id).catch((failure: unknown) => setError(errorText(failure, 'CSV could not be downloaded.')));
            },
            onPrint: (run) => openRunById(run, 'Report could not be printed.', true),
          }}
        />
      </div>
      {shownRun !== null && (
        <RunViewer
          run={shownRun}
          reportShown={reportShown}
          onClose={() => setOpenRun(null)}
          onOpenChange={onOpenChange}
          onEvidenceError={setError}
        />
      )}
    </section>
  );
}
