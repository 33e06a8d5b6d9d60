import { useState } from 'preact/hooks';
import { listCompanyChanges } from '../changes/change-client';
import { ChangesList } from '../changes/ChangesList';
import { ExportLinks } from '../changes/ExportLinks';
import { useLoad } from '../loading/use-load';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { readPageSize } from '../widgets/page-size';
import { PageSizeSelect } from '../widgets/PageSizeSelect';
import { AddCompanyControl } from './AddCompanyControl';
import { getCompany } from './company-client';
import '../changes/changes.css';

export interface CompanyChangesScreenProps {
  companyId: string;
  onCompany: () => void;
  onOpenChange: (changeId: string) => void;
}

export const companyChangesListId = (companyId: string) => `company-changes:${companyId}`;

export function CompanyChangesScreen({ companyId, onCompany, onOpenChange }: CompanyChangesScreenProps) {
  const listId = companyChangesListId(companyId);
  // The size belongs to one company: another company's id reads its own stored size before
  // the first request for it goes out.
  const [chosen, setChosen] = useState(() => ({ companyId, size: readPageSize(listId) }));
  const pageSize = chosen.companyId === companyId ? chosen.size : readPageSize(listId);
  const { state, retry } = useLoad(
    `${companyId}\n${pageSize}`,
    async (signal) => {
      const [company, feed] = await Promise.all([
        getCompany(companyId, signal),
        listCompanyChanges(companyId, pageSize, signal),
      ]);
      return { company: company.company, feed };
    },
    'Changes could not be loaded.',
  );
  const encodedId = encodeURIComponent(companyId);
  return (
    <AddCompanyControl
      resetKey={companyId}
      content={({ action, form }) => (
        <section class="changes-screen">
          <div class="page-head">
            <div>
              <h1>{state.status === 'ready' ? state.data.company.name : 'Changes'}</h1>
              <p>Retained differences for pages this company monitors.</p>
            </div>
            <div class="page-head-actions">
              {action}
              <button type="button" class="quiet-button" onClick={onCompany}>
                Company
              </button>
              <ExportLinks path={`/v1/companies/${encodedId}/changes/export`} />
              <PageSizeSelect listId={listId} value={pageSize} onChange={(size) => setChosen({ companyId, size })} />
            </div>
          </div>
          {form}
          {state.status === 'loading' && <p class="company-state panel">Loading changes…</p>}
          {state.status === 'error' && <LoadErrorState message={state.message} onRetry={retry} />}
          {state.status === 'ready' && (
            <ChangesList changes={state.data.feed.changes} limit={state.data.feed.limit} onOpenChange={onOpenChange} />
          )}
        </section>
      )}
    />
  );
}
