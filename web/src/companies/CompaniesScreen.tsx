import { useEffect, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import type { LoadState } from '../loading/load-state';
import { useOrganizationKey } from '../loading/organization-key';
import { companyPath } from '../links/paths';
import { formatDate } from '../format/date-time';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { SegmentedFilter } from '../widgets/SegmentedFilter';
import { AddCompanyControl } from './AddCompanyControl';
import { isPlainClick } from '../links/plain-click';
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
  const [reload, setReload] = useState(0);
  // Each state remembers the organization it was loaded for: another organization's list is
  // never shown, not even while this one loads.
  const [held, setHeld] = useState<{ key: string; state: LoadState<Company[]> }>({
    key: organizationKey,
    state: { status: 'loading' },
  });
  const state: LoadState<Company[]> = held.key === organizationKey ? held.state : { status: 'loading' };
  const setState = (next: (current: LoadState<Company[]>) => LoadState<Company[]>) =>
    setHeld((current) => ({
      key: organizationKey,
      state: next(current.key === organizationKey ? current.state : { status: 'loading' }),
    }));

  useEffect(() => {
    const controller = new AbortController();
    listCompanies(filter === 'archived', controller.signal).then(
      (list) => {
        if (!controller.signal.aborted) setState(() => ({ status: 'ready', data: list.companies }));
      },
      (failure: unknown) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        setState(() => ({ status: 'error', message: errorText(failure, 'Companies could not be loaded.') }));
      },
    );
    return () => controller.abort();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [filter, reload, organizationKey]);

  const onCreated = (company: Company) =>
    setState((current) => ({
      status: 'ready',
      data: [company, ...(current.status === 'ready' ? current.data.filter((c) => c.id !== company.id) : [])],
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
          {state.status === 'error' && <LoadErrorState message={state.message} onRetry={() => setReload((n) => n + 1)} />}
          {state.status === 'ready' && state.data.length === 0 && (
            <p class="company-state panel">{filter === 'archived' ? 'No archived companies.' : 'No companies yet.'}</p>
          )}
          {state.status === 'ready' && state.data.length > 0 && (
            <ul class="company-list">
              {state.data.map((company) => (
                <li key={company.id}>
                  <a
                    class="company-link panel"
                    href={companyPath(company.id)}
                    onClick={(event) => {
                      if (!isPlainClick(event)) return;
                      event.preventDefault();
                      onOpenCompany(company.id);
                    }}
                  >
                    <strong>{company.name}</strong>
                    <span class="company-date">{formatDate(company.createdAt)}</span>
                  </a>
                </li>
              ))}
            </ul>
          )}
        </section>
      )}
    />
  );
}
