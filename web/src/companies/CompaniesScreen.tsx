import { useState } from 'preact/hooks';
import { formatDate } from '../format/date-time';
import { companyPath } from '../links/paths';
import { ScreenLink } from '../links/ScreenLink';
import { useOrganizationKey } from '../loading/organization-key';
import { useLoad } from '../loading/use-load';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { SegmentedFilter } from '../widgets/SegmentedFilter';
import { AddCompanyControl } from './AddCompanyControl';
import { listCompanies } from './company-client';
import type { Company } from './company-records';
import './companies.css';

type Filter = 'active' | 'archived';
const filterOptions: { value: Filter; label: string }[] = [
  { value: 'active', label: 'Active' },
  { value: 'archived', label: 'Archived' },
];

export function CompaniesScreen({ onOpenCompany }: { onOpenCompany: (companyId: string) => void }) {
  const organizationKey = useOrganizationKey();
  const [filter, setFilter] = useState<Filter>('active');
  const { state, retry, setData } = useLoad(
    filter,
    async (signal) => (await listCompanies(filter === 'archived', signal)).companies,
    'Companies could not be loaded.',
  );

  const onCreated = (company: Company) => setData((shown = []) => [company, ...shown.filter((c) => c.id !== company.id)]);

  return (
    <AddCompanyControl
      resetKey={organizationKey}
      onCreated={onCreated}
      content={({ action, form }) => (
        <section class="companies-screen">
          <div class="page-head">
            <div>
              <h1>Companies</h1>
              <p>Companies in this workspace.</p>
            </div>
            <div class="page-head-actions">
              <SegmentedFilter label="Company list" value={filter} options={filterOptions} onChange={setFilter} />
              {action}
            </div>
          </div>
          {form}
          {state.status === 'loading' && <p class="company-state panel">Loading companies…</p>}
          {state.status === 'error' && <LoadErrorState message={state.message} onRetry={retry} />}
          {state.status === 'ready' && state.data.length === 0 && (
            <p class="company-state panel">{filter === 'archived' ? 'No archived companies.' : 'No companies yet.'}</p>
          )}
          {state.status === 'ready' && state.data.length > 0 && (
            <ul class="company-list">
              {state.data.map((company) => (
                <li key={company.id}>
                  <ScreenLink class="company-link panel" href={companyPath(company.id)} onOpen={() => onOpenCompany(company.id)}>
                    <strong>{company.name}</strong>
                    <span class="company-date">{formatDate(company.createdAt)}</span>
                  </ScreenLink>
                </li>
              ))}
            </ul>
          )}
        </section>
      )}
    />
  );
}
