import type { ComponentChildren } from 'preact';
import { reportEvidenceDownload } from '../analytics/evidence-download';
import { downloadApiFile } from '../api/download-file';
import { errorText } from '../api/errors';
import { facetSummary } from '../changes/change-text';
import { categoryLabel, confidenceLabel, importanceLabel, importanceRank } from '../changes/intelligence-labels';
import { barLabel, dayLabel, formatCount, formatDateTime, regionName } from './report-format';
import type {
  CompanyRef,
  Report,
  ReportCapture,
  ReportChange,
  ReportDay,
  ReportFinding,
  ReportIntelligence,
} from './report-records';
import { ReportMetric } from './ReportMetric';

export interface ReportDocumentProps {
  report: Report;
  onOpenChange: (changeId: string) => void;
  onEvidenceError: (message: string) => void;
}

const companyNames = (companies: CompanyRef[]) => companies.map((company) => company.name).join(', ');
const kindText = (deterministic: boolean) => (deterministic ? 'Observed change' : 'AI interpretation');
const analysisLead = (deterministic: boolean) =>
  deterministic ? 'What changed. ' : 'Potential business significance. ';

function Importance({ value }: { value: string }) {
  return <span class={`importance importance-${value}`}>{importanceLabel(value)}</span>;
}

function ViewEvidence({ onClick }: { onClick: () => void }) {
  return (
    <button type="button" class="quiet-button no-print" onClick={onClick}>
      View evidence
    </button>
  );
}

const outsideRetention = <p class="report-secondary">Evidence is outside the retention window.</p>;

function Section({ title, note, children }: { title: string; note: string; children: ComponentChildren }) {
  return (
    <section class="report-section">
      <h3>{title}</h3>
      <p class="report-secondary">{note}</p>
      {children}
    </section>
  );
}

// "Showing 100 of 1,234 changes." when the service cut the list.
function CutNote({ cut, shown, total, noun }: { cut: boolean; shown: number; total: number; noun: string }) {
  return cut ? (
    <p class="report-secondary">{`Showing ${formatCount(shown)} of ${formatCount(total)} ${noun}.`}</p>
  ) : null;
}

function DayChart({ days }: { days: ReportDay[] }) {
  const scale = Math.max(1, ...days.flatMap((day) => [day.checks, day.changes]));
  const height = (value: number) => (bar: HTMLElement | null) => {
    // The CSP forbids style attributes; sizes go through the DOM style API.
    if (bar) bar.style.height = `${(value / scale) * 100}%`;
  };
  return (
    <div class="report-chart-block">
      <div class="report-chart" role="img" aria-label="Checks and changes by day">
        {days.map((day, index) => (
          <div class="report-chart-column" key={day.date}>
            <div class="report-chart-bars">
              <span class="report-bar report-bar-checks" ref={height(day.checks)} />
              <span class="report-bar report-bar-changes" ref={height(day.changes)} />
            </div>
            <span class="report-chart-label">{barLabel(day.date, index, days.length)}</span>
          </div>
        ))}
      </div>
      <p class="report-legend report-secondary">
        <span class="report-swatch report-bar-checks" /> Checks <span class="report-swatch report-bar-changes" />{' '}
        Changes
      </p>
    </div>
  );
}

function DayTable({ days, printOnly }: { days: ReportDay[]; printOnly: boolean }) {
  return (
    <table class={printOnly ? 'report-day-table report-print-only' : 'report-day-table'}>
      <caption>Daily monitoring counts</caption>
      <thead>
        <tr>
          <th scope="col">Date</th>
          <th scope="col">Checks</th>
          <th scope="col">Changes</th>
        </tr>
      </thead>
      <tbody>
        {days.map((day) => (
          <tr key={day.date}>
            <td>{dayLabel(day.date)}</td>
            <td>{formatCount(day.checks)}</td>
            <td>{formatCount(day.changes)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function FindingRow({ finding }: { finding: ReportFinding }) {
  return (
    <li class="report-finding">
      <p>
        <Importance value={finding.importance} />
        {` · ${categoryLabel(finding.category)} · ${finding.title} · ${kindText(finding.deterministic)}`}
      </p>
      <p>{finding.summary}</p>
      <p>
        <span class="report-secondary">{analysisLead(finding.deterministic)}</span>
        {finding.analysis}
      </p>
      <p class="report-secondary">{confidenceLabel(finding.confidence)} confidence</p>
    </li>
  );
}

function Classification({ change }: { change: ReportChange }) {
  if (change.title === null) return null;
  return (
    <p>
      {change.importance !== null && <Importance value={change.importance} />}
      {change.category !== null && ` · ${categoryLabel(change.category)}`}
      {` · ${change.title}`}
    </p>
  );
}

function ChangeRow({ change, onOpenChange }: { change: ReportChange; onOpenChange: (id: string) => void }) {
  const findings = change.findings
    .map((finding, index) => ({ finding, index }))
    .sort((a, b) => importanceRank(a.finding.importance) - importanceRank(b.finding.importance) || a.index - b.index);
  return (
    <li class="report-row">
      <p class="report-companies">{change.companies.length ? companyNames(change.companies) : 'Monitored page'}</p>
      <p class="report-secondary report-address">{change.canonicalUrl}</p>
      <p class="report-secondary">{formatDateTime(change.createdAt)}</p>
      <p>
        {facetSummary({
          facets: change.facets,
          before: { httpStatus: change.beforeHttpStatus },
          after: { httpStatus: change.afterHttpStatus },
        }).join(' · ')}
      </p>
      {findings.length > 0 ? (
        <ul class="report-findings">
          {findings.map(({ finding }) => (
            <FindingRow key={finding.id} finding={finding} />
          ))}
        </ul>
      ) : (
        <Classification change={change} />
      )}
      {change.evidenceAvailable ? <ViewEvidence onClick={() => onOpenChange(change.id)} /> : outsideRetention}
    </li>
  );
}

function IntelligenceRow({
  reading,
  onOpenChange,
}: {
  reading: ReportIntelligence;
  onOpenChange: (id: string) => void;
}) {
  return (
    <li class="report-row">
      <p class="report-meta">
        <Importance value={reading.importance} />
        <span>{categoryLabel(reading.category)}</span>
        <span>{confidenceLabel(reading.confidence)} confidence</span>
        <span class="report-secondary">{formatDateTime(reading.createdAt)}</span>
        <span>{kindText(reading.deterministic)}</span>
      </p>
      <h4>{reading.title}</h4>
      <p>{reading.summary}</p>
      <p>
        <span class="report-secondary">{analysisLead(reading.deterministic)}</span>
        {reading.analysis}
      </p>
      <p class="report-companies">{companyNames(reading.companies)}</p>
      <p class="report-secondary report-address">{reading.canonicalUrl}</p>
      <ViewEvidence onClick={() => onOpenChange(reading.changeId)} />
    </li>
  );
}

function CaptureRow({
  capture,
  onEvidenceError,
}: {
  capture: ReportCapture;
  onEvidenceError: (message: string) => void;
}) {
  const screenshot = () => {
    const path = `/v1/geographic-captures/${capture.id}/artifacts/screenshot`;
    downloadApiFile(path, `geographic-${capture.country}-${capture.id}.png`, {
      beforeSave: () => reportEvidenceDownload(path),
    }).catch((failure: unknown) => onEvidenceError(errorText(failure, 'Evidence could not be downloaded.')));
  };
  return (
    <li class="report-row">
      <p>{`${regionName(capture.country)} · ${capture.status}`}</p>
      <p class="report-secondary report-address">{capture.url}</p>
      <p class="report-secondary">
        {capture.companyName !== null && (
          <>
            <span class="report-companies">{capture.companyName}</span>
            {' · '}
          </>
        )}
        {formatDateTime(capture.capturedAt ?? capture.createdAt)}
      </p>
      {capture.observedCountry !== null && <p>Observed country: {regionName(capture.observedCountry)}</p>}
      {capture.message !== null && <p>{capture.message}</p>}
      {capture.evidenceAvailable ? (
        <p class="report-secondary">
          Evidence retained.{' '}
          <button type="button" class="quiet-button no-print" onClick={screenshot}>
            Screenshot
          </button>
        </p>
      ) : (
        outsideRetention
      )}
    </li>
  );
}

const tiles = [
  ['Pages monitored', 'pagesMonitored', 'During this period'],
  ['Checks performed', 'checksPerformed', 'Completed and failed'],
  ['Failed checks', 'failedChecks', 'Need attention'],
  ['Changes detected', 'changesDetected', 'Retained differences'],
  ['Intelligence findings', 'intelligenceEvents', 'Stored readings'],
  ['Geographic captures', 'geographicCaptures', 'Requested captures'],
] as const;

export function ReportDocument({ report, onOpenChange, onEvidenceError }: ReportDocumentProps) {
  const { summary, truncation, days } = report;
  const chart = days.length >= 1 && days.length <= 31;
  return (
    <article class="report-document panel">
      <header class="report-masthead">
        <p class="report-kicker">Quorvane</p>
        <h2>Monitoring report</h2>
        <p>{`${report.company?.name ?? 'All companies'} · ${report.periodLabel}`}</p>
        <p class="report-secondary">Generated {formatDateTime(report.generatedAt)}</p>
      </header>
      <Section
        title="Executive summary"
        note="Counts include pages monitored for any part of this period, including pages whose monitoring has since ended. Checks are completed and failed page checks. Baselines and skipped attempts are omitted."
      >
        <div class="report-metrics" role="group" aria-label="Summary">
          {tiles.map(([label, key, note]) => (
            <ReportMetric
              key={key}
              label={label}
              value={summary[key]}
              note={note}
              emphasis={key === 'failedChecks' && summary.failedChecks > 0}
            />
          ))}
        </div>
        {(truncation.changes || truncation.intelligence || truncation.geographic) && (
          <p class="report-secondary" role="status">
            {`A listed section includes the first ${formatCount(truncation.limit)} rows. Later rows were omitted. Summary counts include every matching row.`}
          </p>
        )}
      </Section>
      <section class="report-section">
        <h3>Monitoring activity</h3>
        {chart && <DayChart days={days} />}
        <DayTable days={days} printOnly={chart} />
      </section>
      <Section
        title="Changes"
        note="Retained differences in this period. Classification appears when a stored intelligence reading is visible to this organization."
      >
        <CutNote
          cut={truncation.changes}
          shown={report.changes.length}
          total={summary.changesDetected}
          noun="changes"
        />
        {report.changes.length === 0 ? (
          <p class="report-secondary">No retained changes in this period.</p>
        ) : (
          <ul class="report-list">
            {report.changes.map((change) => (
              <ChangeRow key={change.id} change={change} onOpenChange={onOpenChange} />
            ))}
          </ul>
        )}
      </Section>
      <Section
        title="Intelligence findings"
        note="Stored readings for this period. This report does not request a new analysis."
      >
        <CutNote
          cut={truncation.intelligence}
          shown={report.intelligence.length}
          total={summary.intelligenceEvents}
          noun="findings"
        />
        {report.intelligence.length === 0 ? (
          <p class="report-secondary">No intelligence findings in this period.</p>
        ) : (
          <ul class="report-list">
            {report.intelligence.map((reading) => (
              <IntelligenceRow key={reading.id} reading={reading} onOpenChange={onOpenChange} />
            ))}
          </ul>
        )}
      </Section>
      <Section
        title="Geographic observations"
        note="Each row is one Geographic Capture requested by this organization, recorded from the selected location."
      >
        <CutNote
          cut={truncation.geographic}
          shown={report.geographic.length}
          total={summary.geographicCaptures}
          noun="captures"
        />
        {report.geographic.length === 0 ? (
          <p class="report-secondary">No geographic captures in this period.</p>
        ) : (
          <ul class="report-list">
            {report.geographic.map((capture) => (
              <CaptureRow key={capture.id} capture={capture} onEvidenceError={onEvidenceError} />
            ))}
          </ul>
        )}
      </Section>
    </article>
  );
}
