import { useState } from 'preact/hooks';
import { listActiveCompanies } from '../companies/company-client';
import { useOrganizationKey } from '../loading/organization-key';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { useStateFor } from '../loading/use-state-for';
import { AlertLine } from '../widgets/AlertLine';
import { printPage } from './print-page';
import { exportReport, loadReport, queryReady, reportFallback, reportPath, type ReportPreset } from './report-client';
import { localDateDaysAgo } from './report-format';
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

export function ReportsScreen({ search, onOpenChange, onSearchChange }: ReportsScreenProps) {
  const organizationKey = useOrganizationKey();
  const [preset, setPreset] = useState<ReportPreset>(7);
  const [from, setFrom] = useState(() => localDateDaysAgo(6));
  const [to, setTo] = useState(() => localDateDaysAgo(0));
  // A switch of organization goes back to all companies and drops the report shown.
  const [companyId, setCompanyId] = useStateFor(organizationKey, '');
  const exporting = useAction();

  const query = { preset, from, to, companyId };
  const ready = queryReady(query);
  const path = ready ? reportPath(query) : null;

  // A failed company list leaves the choice empty without a word.
  const companies = useLoad('companies', listActiveCompanies, '');
  const companyList = companies.state.status === 'ready' ? companies.state.data : [];
  // The report shown stays while the next one loads and when it fails; nothing is asked for a
  // query that is not ready.
  const report = useLoad(path, (signal) => loadReport(path!, signal), reportFallback, { scope: 'report' });
  const shown = report.state.status === 'ready' ? report.state.data : null;
  const loadError = report.state.status === 'error' ? report.state.message : report.failure;

  // The export's failure and a failed evidence download of the document share one line.
  const onExport = () => {
    if (path !== null)
      void exporting.run(true, ({ step }) => step(exportReport(path)), 'The export could not be downloaded.');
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
        onCompany={setCompanyId}
        onExport={onExport}
        onPrint={() => printPage()}
      />
      {!ready && (
        <p class="company-error" role="alert">
          The start date is after the end date.
        </p>
      )}
      <AlertLine message={loadError} />
      <AlertLine message={exporting.error} />
      {shown === null && loadError === null && ready && <p class="company-state">Loading report…</p>}
      {shown !== null && <ReportDocument report={shown} onOpenChange={onOpenChange} onEvidenceError={exporting.fail} />}
      <SchedulesPanel
        companies={companyList}
        reportShown={shown !== null}
        onOpenChange={onOpenChange}
        search={search}
        onSearchChange={onSearchChange}
      />
    </section>
  );
}
