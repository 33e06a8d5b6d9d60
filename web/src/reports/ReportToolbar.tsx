import { useId } from 'preact/hooks';
import type { CompanyRef } from './report-records';
import type { ReportPreset } from './report-client';

export interface ReportToolbarProps {
  preset: ReportPreset;
  from: string;
  to: string;
  companyId: string;
  companies: CompanyRef[];
  hasReport: boolean;
  onPreset: (preset: ReportPreset) => void;
  onFrom: (date: string) => void;
  onTo: (date: string) => void;
  onCompany: (companyId: string) => void;
  onExport: () => void;
  onPrint: () => void;
}

const presets: [ReportPreset, string][] = [
  [7, '7 days'],
  [30, '30 days'],
  [90, '90 days'],
  ['custom', 'Custom'],
];

const valueOf = (event: Event) => (event.currentTarget as HTMLInputElement | HTMLSelectElement).value;

export function ReportToolbar(props: ReportToolbarProps) {
  const { preset, hasReport } = props;
  const id = useId();
  return (
    <>
      <div class="page-head">
        <div>
          <h1>Reports</h1>
          <p>Monitoring, changes, intelligence, and geographic captures for this organization.</p>
        </div>
        <div class="page-head-actions reports-toolbar">
          <button type="button" class="quiet-button" disabled={!hasReport} onClick={props.onExport}>
            Export CSV
          </button>
          <button type="button" class="primary-button" disabled={!hasReport} onClick={props.onPrint}>
            Print
          </button>
        </div>
      </div>
      <div class="report-filters reports-toolbar">
        <div class="report-presets" role="group" aria-label="Reporting period">
          {presets.map(([value, label]) => (
            <button
              key={value}
              type="button"
              class={value === preset ? 'primary-button' : 'quiet-button'}
              aria-pressed={value === preset}
              onClick={() => props.onPreset(value)}
            >
              {label}
            </button>
          ))}
        </div>
        {preset === 'custom' && (
          <>
            <label class="report-field">
              From <input type="date" value={props.from} onInput={(event) => props.onFrom(valueOf(event))} />
            </label>
            <label class="report-field">
              To <input type="date" value={props.to} onInput={(event) => props.onTo(valueOf(event))} />
            </label>
          </>
        )}
        <label class="report-field" for={`${id}-company`}>
          Company
          <select id={`${id}-company`} value={props.companyId} onChange={(event) => props.onCompany(valueOf(event))}>
            <option value="">All companies</option>
            {props.companies.map((company) => (
              <option key={company.id} value={company.id}>
                {company.name}
              </option>
            ))}
          </select>
        </label>
      </div>
    </>
  );
}
