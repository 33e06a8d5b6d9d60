import { useEffect, useRef } from 'preact/hooks';
import { errorText } from '../api/errors';
import { useOrganizationKey } from '../loading/organization-key';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { useStateFor } from '../loading/use-state-for';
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
import type { DigestMember, ReportRun, ReportSchedule } from './schedule-records';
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
  const viewerRef = useRef<HTMLDivElement>(null);
  // The viewer opens below both lists: bring it into sight, and again when the screen's own
  // report arrives above it after a link opened the run, which pushes it out of sight.
  useEffect(() => viewerRef.current?.scrollIntoView?.({ block: 'start' }), [run.id, reportShown]);
  let missing = 'This report is still pending.';
  if (run.status === 'failed') missing = run.errorMessage ?? 'Generation failed.';
  else if (run.status === 'completed')
    missing = 'Report content is outside the retention window. Summary metadata is kept for later digests.';
  return (
    <div class="run-viewer" ref={viewerRef}>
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

type Running = 'save' | 'digest' | 'schedule' | 'run' | 'csv';

export function SchedulesPanel({
  companies,
  reportShown = false,
  onOpenChange,
  search,
  onSearchChange,
}: SchedulesPanelProps) {
  const organizationKey = useOrganizationKey();
  // Another organization starts the panel's own state over.
  const [form, setForm] = useStateFor(organizationKey, defaultScheduleInput);
  const [editingId, setEditingId] = useStateFor<string | null>(organizationKey, null);
  const [shownRun, setOpenRun] = useStateFor<ReportRun | null>(organizationKey, null);

  // A load clears the error line first; the reload after an action asks anew and replaces the
  // load that was running, so an answer from before the action never comes back over it.
  const loaded = useLoad('schedules', fetchPanel, loadFallback);
  // The links of the address belong to it: another query or organization ignores what they bring,
  // and their failure, which takes the panel's one error line, goes with the address. The next
  // action clears it too.
  const link = useAction({ ...loaded, key: `${loaded.key}\n${search}` });
  const action = useAction<Running>({
    ...loaded,
    clearFailure: () => {
      loaded.clearFailure();
      link.fail(null);
    },
  });
  const current = loaded.state.status === 'ready' ? loaded.state.data : null;
  const loadError = loaded.state.status === 'error' ? loaded.state.message : loaded.failure;
  const error = action.error ?? link.error ?? loadError;
  const saving = action.running === 'save';

  // An action, then its status, then a fresh load, whose failure shows beside the status.
  const act = (running: Running, request: () => Promise<unknown>, done: string, fallback: string) =>
    void action.run(
      running,
      async ({ step, say }) => {
        await step(request());
        say(done);
        await step(loaded.reload());
      },
      fallback,
    );

  // The links are read when the address or the organization changes, not at other renders.
  const readLinks = (params: URLSearchParams) => {
    const runId = params.get('run');
    if (runId !== null)
      void link.run(
        true,
        async ({ step }) => setOpenRun(await step(getReportRun(runId))),
        (failure) => {
          action.fail(null);
          return errorText(failure, 'This report is no longer available.');
        },
      );
    const scheduleId = params.get('schedule');
    if (params.get('digest') === 'unsubscribe' && scheduleId !== null) {
      // The opt-out runs once: the link leaves the address before anything else can re-read it.
      params.delete('digest');
      params.delete('schedule');
      onSearchChange?.(params.toString());
      void action.run(
        'digest',
        async ({ step, say }) => {
          await step(setDigestOptOut(scheduleId, true));
          if (await step(loaded.reload())) say(unsubscribedText);
        },
        digestFallback,
      );
    }
  };
  const linkReaderRef = useRef(readLinks);
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  linkReaderRef.current = readLinks;
  useEffect(() => linkReaderRef.current(new URLSearchParams(search.replace(/^\?/, ''))), [search, organizationKey]);

  const openRunById = (run: ReportRun, fallback: string, print: boolean) =>
    void action.run(
      'run',
      async ({ step }) => {
        setOpenRun(await step(getReportRun(run.id)));
        if (print) setTimeout(() => printPage('run'), 50);
      },
      fallback,
    );

  const resetForm = () => {
    setEditingId(null);
    setForm(defaultScheduleInput());
  };

  const save = () => {
    const editing = editingId;
    void action.run(
      'save',
      async ({ step, say }) => {
        if (editing !== null) await step(updateReportSchedule(editing, form));
        else await step(createReportSchedule(form));
        resetForm();
        say(editing !== null ? 'Schedule updated.' : 'Schedule created.');
        await step(loaded.reload());
      },
      'Schedule could not be saved.',
    );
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
      {error !== null && (
        <p class="company-error" role="alert">
          {error}
        </p>
      )}
      {action.notice !== null && (
        <p class="settings-message" role="status">
          {action.notice}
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
          onSubmit={save}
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
              act(
                'digest',
                () => setDigestOptOut(schedule.id, !schedule.viewerOptedOut),
                schedule.viewerOptedOut
                  ? 'You will receive this digest again.'
                  : 'You opted out of this digest. Change notification emails are unchanged.',
                digestFallback,
              ),
            onEdit: (schedule) => {
              action.clearNotice();
              setEditingId(schedule.id);
              setForm(scheduleInputOf(schedule));
            },
            onPause: (schedule) =>
              act(
                'schedule',
                () => updateReportSchedule(schedule.id, { enabled: !schedule.enabled }),
                schedule.enabled ? 'Schedule paused.' : 'Schedule resumed.',
                'Schedule could not be updated.',
              ),
            onDelete: (schedule) =>
              act(
                'schedule',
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
            onCsv: (run) =>
              void action.run('csv', async ({ step }) => step(downloadRunCsv(run.id)), 'CSV could not be downloaded.'),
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
          onEvidenceError={action.fail}
        />
      )}
    </section>
  );
}
