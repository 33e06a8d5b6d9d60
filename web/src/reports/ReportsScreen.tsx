import { useEffect, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import { useOrganizationKey } from '../loading/organization-key';
import { listActiveCompanies } from '../companies/company-client';
import { printPage } from './print-page';
import { exportReport, loadReport, queryReady, reportFallback, reportPath, type ReportPreset } from './report-client';
import { localDateDaysAgo } from './report-format';
import type { CompanyRef, Report } from './report-records';
import { ReportDocument } from './ReportDocument';
import { ReportToolbar } from './ReportToolbar';
import { SchedulesPanel } from './SchedulesPanel';
import './reports.css';

export interface ReportsScreenProps {
  search: string;
  onOpenChange: (changeId: string) => void;
  // Replaces the query of the in-app address (a handled one-time link is removed from it).
  onSearchChange?: (search: string) => void;
}

// Values that belong to one organization carry its key; they show only while it is current.
interface Keyed<T> {
  key: string;
  value: T;
}

export function ReportsScreen({ search, onOpenChange, onSearchChange }: ReportsScreenProps) {
  const organizationKey = useOrganizationKey();
  const [preset, setPreset] = useState<ReportPreset>(7);
  const [from, setFrom] = useState(() => localDateDaysAgo(6));
  const [to, setTo] = useState(() => localDateDaysAgo(0));
  const [filter, setFilter] = useState<Keyed<string>>({ key: organizationKey, value: '' });
  const [companies, setCompanies] = useState<Keyed<CompanyRef[]>>({ key: organizationKey, value: [] });
  const [report, setReport] = useState<Keyed<Report> | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [exportError, setExportError] = useState<string | null>(null);

  // A switch of organization goes back to all companies and drops the report shown.
  const companyId = filter.key === organizationKey ? filter.value : '';
  const shown = report?.key === organizationKey ? report.value : null;
  const companyList = companies.key === organizationKey ? companies.value : [];
  const query = { preset, from, to, companyId };
  const ready = queryReady(query);
  const path = ready ? reportPath(query) : null;

  useEffect(() => {
    const controller = new AbortController();
    listActiveCompanies(controller.signal).then(
      (list) => {
        if (!controller.signal.aborted) setCompanies({ key: organizationKey, value: list });
      },
      () => undefined,
    );
    return () => controller.abort();
  }, [organizationKey]);

  useEffect(() => {
    if (path === null) return;
    const controller = new AbortController();
    setLoadError(null);
    loadReport(path, controller.signal).then(
      (loaded) => {
        if (controller.signal.aborted) return;
        setReport({ key: organizationKey, value: loaded });
        setLoadError(null);
      },
      (failure: unknown) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        setLoadError(errorText(failure, reportFallback));
      },
    );
    return () => controller.abort();
  }, [path, organizationKey]);

  const onExport = () => {
    if (path === null) return;
    setExportError(null);
    exportReport(path).catch((failure: unknown) =>
      setExportError(errorText(failure, 'The export could not be downloaded.')),
    );
  };

  return (
    <section class="reports-screen">
      <ReportToolbar
        preset={preset}
        from={from}
        to={to}
        companyId={companyId}
        companies={companyList}
        hasReport={shown !== null}
        onPreset={setPreset}
        onFrom={setFrom}
        onTo={setTo}
        onCompany={(value) => setFilter({ key: organizationKey, value })}
        onExport={onExport}
        onPrint={() => printPage()}
      />
      {!ready && (
        <p class="company-error" role="alert">
          The start date is after the end date.
        </p>
      )}
      {loadError !== null && (
        <p class="company-error" role="alert">
          {loadError}
        </p>
      )}
      {exportError !== null && (
        <p class="company-error" role="alert">
          {exportError}
        </p>
      )}
      {shown === null && loadError === null && ready && <p class="company-state">Loading report…</p>}
      {shown !== null && <ReportDocument report={shown} onOpenChange={onOpenChange} onEvidenceError={setExportError} />}
      <SchedulesPanel companies={companyList} onOpenChange={onOpenChange} search={search} onSearchChange={onSearchChange} />
    </section>
  );
}
