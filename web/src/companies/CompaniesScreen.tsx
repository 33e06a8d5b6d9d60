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
  // Only the first load starts from the loading state: a later one (another filter, "Try again")
  // leaves the list or the error on screen until its reply. The list keeps the filter it is of.
  const { state, failure, retry, setData } = useLoad(
    filter,
    async (signal) => ({ filter, companies: (await listCompanies(filter === 'archived', signal)).companies }),
    'Companies could not be loaded.',
    { scope: 'companies', errorStays: 'always' },
  );

  // A failed load shows its error in place of the list.
  const error = state.status === 'error' ? state.message : failure;
  const list = state.status === 'ready' && error === null ? state.data : null;

  // The new company heads the list on screen, and the list a running load brings; a list not
  // shown (loading, an error in its place) becomes that one company.
  const hidden = list === null && state.status === 'ready' ? state.data : undefined;
  const onCreated = (company: Company) =>
    setData((shown) => ({
      filter: shown?.filter ?? filter,
      companies: [company, ...(shown && shown !== hidden ? shown.companies : []).filter((c) => c.id !== company.id)],
    }));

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
          {error !== null && <LoadErrorState message={error} onRetry={retry} />}
          {list && list.companies.length === 0 && (
            <p class="company-state panel">
              {list.filter === 'archived' ? 'No archived companies.' : 'No companies yet.'}
            </p>
          )}
          {list && list.companies.length > 0 && (
            <ul class="company-list">
              {list.companies.map((company) => (
                <li key={company.id}>
                  <ScreenLink
                    class="company-link panel"
                    href={companyPath(company.id)}
                    onOpen={() => onOpenCompany(company.id)}
                  >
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
