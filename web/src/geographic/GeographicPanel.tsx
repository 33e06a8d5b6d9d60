import { useState } from 'preact/hooks';
import { HelpLink } from '../help/HelpLink';
import { changePath, settingsTabPath } from '../links/paths';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { AlertLine } from '../widgets/AlertLine';
import { DownloadButton } from '../widgets/DownloadButton';
import { ScreenshotViewer } from '../widgets/ScreenshotViewer';
import {
  geographicArtifactPath,
  geographicArtifacts,
  loadGeographicPanel,
  queueFallback,
  queueGeographicCapture,
  removeGeographicSchedule,
  saveGeographicSchedule,
} from './geographic-client';
import {
  defaultIntervalMs,
  evidenceFileName,
  intervalLabel,
  localDateTime,
  offeredIntervals,
} from './geographic-labels';
import type { GeographicJob, GeographicPanelData, GeographicSchedule } from './geographic-records';
import { GeographicQuotaLine } from './GeographicQuotaLine';
import './geographic.css';

export interface GeographicMonitor {
  id: string;
  url: string;
  active: boolean;
}

const refreshMs = 5000;
const loadFailure = 'Geographic Capture could not be loaded. Refresh to try again.';
const evidenceFailure = 'Evidence could not be downloaded.';
const busyStatuses = ['queued', 'processing'];

// A chosen country stands while the service still offers it; otherwise the first one offered.
function offered(chosen: string, data: GeographicPanelData | null): string {
  const codes = data ? data.countries.map((country) => country.code) : [];
  return codes.includes(chosen) ? chosen : (codes[0] ?? '');
}

export function GeographicPanel({ monitor }: { monitor: GeographicMonitor }) {
  // The data, the error and the status line belong to the (organization, page) pair: another
  // pair shows the loading line until its own data arrives.
  const panel = useLoad(monitor.id, (signal, fresh) => loadGeographicPanel(monitor.id, signal, fresh), loadFailure, {
    poll: { every: refreshMs },
  });
  // A failed action keeps the last status line; every successful load clears the alert.
  const action = useAction(panel, { keepsNotice: true });
  const saving = action.busy;
  const [chosenCapture, setCaptureCountry] = useState('');
  const [chosenSchedule, setScheduleCountry] = useState('');
  const [intervalMs, setIntervalMs] = useState(defaultIntervalMs);
  const [viewing, setViewing] = useState<GeographicJob | null>(null);

  const data = panel.state.status === 'ready' ? panel.state.data : null;
  // A failed load says one sentence, whatever went wrong.
  const loadFailed = panel.state.status === 'error' || panel.failure !== null;
  const error = action.error ?? (loadFailed ? loadFailure : null);
  const status = action.notice;
  const captureCountry = offered(chosenCapture, data);
  const scheduleCountry = offered(chosenSchedule, data);

  // One action at a time; on success its status line, then a fresh load.
  const act = (request: () => Promise<string | null>, success: string | null, fallback: string) =>
    void action.run(
      true,
      async ({ step, say }) => {
        const message = await step(request());
        say(success ?? message ?? null);
        void panel.reload();
      },
      fallback,
    );

  const queue = (country: string) => act(() => queueGeographicCapture(monitor.id, country), null, queueFallback);
  const saveSchedule = () =>
    act(
      () =>
        saveGeographicSchedule(
          { monitorId: monitor.id, country: scheduleCountry, intervalMs, enabled: true },
          'Geographic schedule could not be saved.',
        ),
      'Scheduled geographic monitoring saved.',
      'Geographic schedule could not be saved.',
    );
  const setEnabled = (schedule: GeographicSchedule, enabled: boolean) =>
    act(
      () =>
        saveGeographicSchedule(
          { monitorId: monitor.id, country: schedule.country, intervalMs: schedule.intervalMs, enabled },
          'Geographic schedule could not be updated.',
        ),
      enabled ? 'Schedule resumed.' : 'Schedule paused.',
      'Geographic schedule could not be updated.',
    );
  const remove = (schedule: GeographicSchedule) =>
    act(
      () => removeGeographicSchedule(schedule.id, monitor.id),
      'Geographic schedule removed. Historical evidence is kept.',
      'Geographic schedule could not be removed.',
    );

  const nameOf = (code: string) => data?.countries.find((country) => country.code === code)?.name || code;

  return (
    <section class="geo-panel panel" aria-labelledby={`geo-panel-${monitor.id}`}>
      <div class="geo-head">
        <div>
          <h2 id={`geo-panel-${monitor.id}`}>Geographic Capture</h2>
          <p class="geo-address">{monitor.url}</p>
          <p class="geo-note">
            <HelpLink articleId="what-geographic-capture-does">About Geographic Capture</HelpLink>
          </p>
        </div>
        <button type="button" class="quiet-button" onClick={() => void panel.reload()}>
          Refresh
        </button>
      </div>
      <AlertLine message={error} />
      {status && (
        <p class="geo-status" role="status">
          {status}
        </p>
      )}
      {!data && !error && <p class="company-state">Loading locations and captures…</p>}
      {data && (
        <>
          <GeographicQuotaLine quota={data.quota} />
          {data.quota.allowance <= 0 ? (
            <p class="geo-note">
              <a href={settingsTabPath('billing')}>
                {data.quota.addonKey ? 'Manage plan and add-on' : 'Choose a Geographic Capture add-on'}
              </a>
              . An eligible base plan and active add-on are required.
            </p>
          ) : (
            <>
              <Schedules
                data={data}
                monitor={monitor}
                saving={saving}
                nameOf={nameOf}
                scheduleCountry={scheduleCountry}
                intervalMs={intervalMs}
                onScheduleCountry={setScheduleCountry}
                onInterval={setIntervalMs}
                onSave={saveSchedule}
                onEnabled={setEnabled}
                onRemove={remove}
              />
              <OneTimeCapture
                data={data}
                monitor={monitor}
                saving={saving}
                country={captureCountry}
                onCountry={setCaptureCountry}
                onQueue={() => queue(captureCountry)}
              />
            </>
          )}
          <p class="geo-note">Completed captures stay in Capture History.</p>
          {data.jobs.length === 0 ? (
            <p class="geo-note">No Geographic Captures for this page yet.</p>
          ) : (
            <ul class="geo-list" aria-label="Geographic Captures">
              {data.jobs.map((job) => (
                <JobLine
                  key={job.id}
                  job={job}
                  name={nameOf(job.country)}
                  canRetry={data.canManage && data.quota.enabled && monitor.active}
                  saving={saving}
                  onRetry={() => queue(job.country)}
                  onView={() => setViewing(job)}
                  onDownloadError={() => action.fail(evidenceFailure)}
                />
              ))}
            </ul>
          )}
        </>
      )}
      {viewing && (
        <ScreenshotViewer
          pageUrl={viewing.url}
          capturedAt={viewing.capturedAt ?? undefined}
          imagePath={geographicArtifactPath(viewing.id, 'screenshot')}
          downloadPath={geographicArtifactPath(viewing.id, 'screenshot')}
          downloadFilename={evidenceFileName(viewing.country, viewing.id, 'png')}
          onClose={() => setViewing(null)}
        />
      )}
    </section>
  );
}

interface SchedulesProps {
  data: GeographicPanelData;
  monitor: GeographicMonitor;
  saving: boolean;
  nameOf: (code: string) => string;
  scheduleCountry: string;
  intervalMs: number;
  onScheduleCountry: (code: string) => void;
  onInterval: (intervalMs: number) => void;
  onSave: () => void;
  onEnabled: (schedule: GeographicSchedule, enabled: boolean) => void;
  onRemove: (schedule: GeographicSchedule) => void;
}

function Schedules(props: SchedulesProps) {
  const { data, monitor, saving, nameOf } = props;
  const manage = data.canManage && monitor.active;
  const configured = (code: string) => data.schedules.some((schedule) => schedule.country === code);
  const saveLabel = saving ? 'Saving…' : configured(props.scheduleCountry) ? 'Update schedule' : 'Add schedule';
  return (
    <>
      <h3>Scheduled monitoring</h3>
      <p class="geo-note">
        Add countries to this monitored page. Each country has its own interval and does not use an extra page slot.
        Estimated monthly usage from current schedules: {data.estimatedMonthlyCaptures.toLocaleString()} captures.
      </p>
      {data.schedules.length === 0 ? (
        <p class="geo-note">No scheduled countries yet. One-time captures remain available below.</p>
      ) : (
        <ul class="geo-list" aria-label="Scheduled countries">
          {data.schedules.map((schedule) => (
            <li key={schedule.id} class="geo-row">
              <span>
                {nameOf(schedule.country)} · {intervalLabel(schedule.intervalMs)} ·{' '}
                {schedule.enabled ? 'Enabled' : 'Paused'}
                {schedule.enabled && schedule.nextRunAt && ` · Next check ${localDateTime(schedule.nextRunAt)}`}
              </span>
              {manage && (
                <>
                  <button
                    type="button"
                    class="quiet-button"
                    disabled={saving}
                    onClick={() => props.onEnabled(schedule, !schedule.enabled)}
                  >
                    {schedule.enabled ? 'Pause' : 'Resume'}
                  </button>
                  <button type="button" class="quiet-button" disabled={saving} onClick={() => props.onRemove(schedule)}>
                    Remove
                  </button>
                </>
              )}
            </li>
          ))}
        </ul>
      )}
      {manage && data.quota.enabled && (
        <div class="geo-form">
          <label>
            Country
            <select
              value={props.scheduleCountry}
              disabled={saving}
              onChange={(event) => props.onScheduleCountry(event.currentTarget.value)}
            >
              {data.countries.map((country) => (
                <option key={country.code} value={country.code}>
                  {country.name}
                  {configured(country.code) ? ' (configured)' : ''}
                </option>
              ))}
            </select>
          </label>
          <label>
            Interval
            <select
              value={String(props.intervalMs)}
              disabled={saving}
              onChange={(event) => props.onInterval(Number(event.currentTarget.value))}
            >
              {offeredIntervals.map((interval) => (
                <option key={interval.intervalMs} value={String(interval.intervalMs)}>
                  {interval.label}
                </option>
              ))}
            </select>
          </label>
          <button
            type="button"
            class="primary-button"
            disabled={saving || props.scheduleCountry === ''}
            onClick={props.onSave}
          >
            {saveLabel}
          </button>
        </div>
      )}
    </>
  );
}

interface OneTimeCaptureProps {
  data: GeographicPanelData;
  monitor: GeographicMonitor;
  saving: boolean;
  country: string;
  onCountry: (code: string) => void;
  onQueue: () => void;
}

function OneTimeCapture({ data, monitor, saving, country, onCountry, onQueue }: OneTimeCaptureProps) {
  const blocked = saving || !data.canManage || !data.quota.enabled || !monitor.active;
  const running = data.jobs.some((job) => job.country === country && busyStatuses.includes(job.status));
  return (
    <>
      <h3>One-time capture</h3>
      <div class="geo-form">
        <label>
          Capture from
          <select value={country} disabled={blocked} onChange={(event) => onCountry(event.currentTarget.value)}>
            {data.countries.map((entry) => (
              <option key={entry.code} value={entry.code}>
                {entry.name}
              </option>
            ))}
          </select>
        </label>
        <button type="button" class="primary-button" disabled={blocked || country === '' || running} onClick={onQueue}>
          {saving ? 'Queuing…' : 'Capture from selected country'}
        </button>
      </div>
      {data.countries.length === 0 && <p class="geo-note">Capture locations are temporarily unavailable.</p>}
      {!monitor.active && (
        <p class="geo-note">
          Monitoring is paused or ended. Retained evidence remains available within your plan’s retention window.
        </p>
      )}
      {!data.canManage && (
        <p class="geo-note">
          An administrator can manage schedules and captures. You can view retained evidence below.
        </p>
      )}
      <p class="geo-note">
        One manual request per page and country every five minutes. Each attempt uses one add-on capture, including
        failed attempts. Country baselines stay independent from standard monitoring.
      </p>
    </>
  );
}

interface JobLineProps {
  job: GeographicJob;
  name: string;
  canRetry: boolean;
  saving: boolean;
  onRetry: () => void;
  onView: () => void;
  onDownloadError: () => void;
}

function JobLine({ job, name, canRetry, saving, onRetry, onView, onDownloadError }: JobLineProps) {
  const parts = [name, job.status];
  if (job.trigger) parts.push(job.trigger === 'scheduled' ? 'Scheduled' : 'On demand');
  if (job.outcome) parts.push(job.outcome);
  const { changeId } = job;
  return (
    <li>
      <span>{parts.join(' · ')}</span>
      {job.message && <span class="geo-note">{job.message}</span>}
      {job.capturedAt && (
        <span class="geo-note">
          Captured {localDateTime(job.capturedAt)} · Observed country: {job.observedCountry}
        </span>
      )}
      {(job.evidenceAvailable || changeId || (job.status === 'failed' && canRetry)) && (
        <div class="geo-row">
          {job.evidenceAvailable && (
            <>
              <button type="button" class="quiet-button" onClick={onView}>
                Screenshot
              </button>
              {geographicArtifacts.map((artifact) => (
                <DownloadButton
                  key={artifact.kind}
                  label={artifact.label}
                  path={geographicArtifactPath(job.id, artifact.kind)}
                  filename={evidenceFileName(job.country, job.id, artifact.extension)}
                  onError={(message) => {
                    if (message !== undefined) onDownloadError();
                  }}
                />
              ))}
            </>
          )}
          {/* The change outlives the capture's evidence, as it does in Capture History. */}
          {changeId && <a href={changePath(changeId)}>View change</a>}
          {job.status === 'failed' && canRetry && (
            <button type="button" class="quiet-button" disabled={saving} onClick={onRetry}>
              Retry {job.country}
            </button>
          )}
        </div>
      )}
    </li>
  );
}
