import { useState } from 'preact/hooks';
import { companyCache, websitesCache } from '../api/caches';
import { formatDate } from '../format/date-time';
import { sectionPath } from '../links/paths';
import { useOrganizationKey } from '../loading/organization-key';
import { useLoad } from '../loading/use-load';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { AddCompanyControl } from './AddCompanyControl';
import { addWebsite, getCompany, listWebsites, renameCompany } from './company-client';
import type { Company, CompanyWithAccess, Domain } from './company-records';
import { CompanyLifecycleDialog, type LifecycleChoice } from './CompanyLifecycleDialog';
import { OneFieldForm } from './OneFieldForm';
import { WebsiteSlot } from './WebsiteSlot';
import './companies.css';

export interface CompanyScreenProps {
  companyId: string;
  onCompanies: () => void;
  onOpenChange: (changeId: string) => void;
  onCompanyChanges: () => void;
}

// A new company id (or organization) starts a fresh view: its forms, dialog and errors go.
export function CompanyScreen(props: CompanyScreenProps) {
  const organizationKey = useOrganizationKey();
  return <CompanyView key={`${organizationKey}\n${props.companyId}`} {...props} />;
}

// The company and its websites show at once from the caches while they load again; a failed
// refresh of something shown says nothing. Until the company's own reply, nothing is manageable.
function CompanyView({ companyId, onCompanies, onOpenChange, onCompanyChanges }: CompanyScreenProps) {
  const company = useLoad<CompanyWithAccess>(
    `company\n${companyId}`,
    async (signal) => {
      const reply = await getCompany(companyId, signal);
      companyCache.set(companyId, reply.company);
      return reply;
    },
    'The company could not be loaded.',
    { cached: () => cachedCompany(companyId) },
  );
  const websites = useLoad<Domain[]>(
    `websites\n${companyId}`,
    async (signal) => {
      const list = await listWebsites(companyId, signal);
      websitesCache.set(companyId, list);
      return list;
    },
    'Websites could not be loaded.',
    { cached: () => websitesCache.get(companyId) as Domain[] | undefined },
  );
  const [editing, setEditing] = useState(false);
  const [lifecycle, setLifecycle] = useState<LifecycleChoice | null>(null);
  const [websiteFormOpen, setWebsiteFormOpen] = useState(false);

  const known = company.state.status === 'ready' ? company.state.data.company : null;
  const canManage = company.state.status === 'ready' && company.state.data.canManage;
  const archived = known !== null && known.archivedAt !== null;
  const retry = () => {
    company.retry();
    websites.retry();
  };
  // The company the service returned, with whatever `canManage` shows or a running load brings;
  // the cache follows, since that load caches the company as it was before the change.
  const showCompany = (updated: Company) =>
    company.setData((shown) => {
      companyCache.set(companyId, updated);
      return { company: updated, canManage: shown?.canManage ?? false };
    });
  // From the list as it is now, or as a running refresh brings it.
  const showWebsite = (added: Domain) =>
    websites.setData((shown = []) => {
      const next = shown.some((d) => d.host === added.host) ? shown : [added, ...shown];
      websitesCache.set(companyId, next);
      return next;
    });

  return (
    <AddCompanyControl
      resetKey={companyId}
      content={({ action, form }) => (
        <section class="company-screen">
          <a
            class="back-link"
            href={sectionPath('companies')}
            onClick={(event) => {
              event.preventDefault();
              onCompanies();
            }}
          >
            Companies
          </a>
          <div class="page-head">
            <div>
              <h1>{known ? known.name : 'Company'}</h1>
              <p>
                {known
                  ? `Created ${formatDate(known.createdAt)} · Updated ${formatDate(known.updatedAt)}`
                  : 'Company details in this workspace.'}
              </p>
            </div>
            <div class="page-head-actions">
              {action}
              {known && !editing && (
                <button type="button" class="quiet-button" onClick={() => setEditing(true)}>
                  Edit Company
                </button>
              )}
              {canManage && known && !archived && (
                <button type="button" class="quiet-button" onClick={() => setLifecycle('archive')}>
                  Archive Company
                </button>
              )}
              {canManage && archived && (
                <button type="button" class="quiet-button" onClick={() => setLifecycle('restore')}>
                  Restore Company
                </button>
              )}
            </div>
          </div>
          {form}
          {company.state.status === 'loading' && <p class="company-state panel">Loading company…</p>}
          {company.state.status === 'error' && <LoadErrorState message={company.state.message} onRetry={retry} />}
          {archived && (
            <p class="archived-note">This company is archived. Its pages stay paused until you resume them.</p>
          )}
          {lifecycle && (
            <CompanyLifecycleDialog
              companyId={companyId}
              choice={lifecycle}
              onDone={showCompany}
              onClose={() => setLifecycle(null)}
            />
          )}
          {editing && known && (
            <OneFieldForm
              label="Name"
              initial={known.name}
              maxLength={200}
              required="Enter a company name."
              submitLabel="Save"
              busyLabel="Saving…"
              fallback="The company could not be saved."
              submit={async (name) => showCompany(await renameCompany(companyId, name))}
              onClose={() => setEditing(false)}
            />
          )}
          {known && (
            <section class="websites-section" aria-labelledby="company-websites-heading">
              <div class="section-head">
                <div>
                  <h2 id="company-websites-heading">Websites</h2>
                  <p>Public websites associated with this company.</p>
                </div>
                {websites.state.status === 'ready' && !websiteFormOpen && !archived && (
                  <div class="page-head-actions">
                    <button type="button" class="quiet-button" onClick={onCompanyChanges}>
                      Changes
                    </button>
                    <button type="button" class="primary-button" onClick={() => setWebsiteFormOpen(true)}>
                      Add Website
                    </button>
                  </div>
                )}
              </div>
              {websiteFormOpen && (
                <OneFieldForm
                  label="Website"
                  placeholder="example.com"
                  required="Enter a website."
                  submitLabel="Add Website"
                  busyLabel="Adding…"
                  fallback="The website could not be added."
                  submit={async (text) => showWebsite(await addWebsite(companyId, text))}
                  onClose={() => setWebsiteFormOpen(false)}
                />
              )}
              {websites.state.status === 'loading' && <p class="company-state panel">Loading websites…</p>}
              {websites.state.status === 'error' && <LoadErrorState message={websites.state.message} onRetry={retry} />}
              {websites.state.status === 'ready' && websites.state.data.length === 0 && (
                <p class="company-state panel">No websites are associated yet.</p>
              )}
              {websites.state.status === 'ready' && websites.state.data.length > 0 && (
                <ul class="website-list">
                  {websites.state.data.map((domain) => (
                    <li key={domain.host}>
                      <WebsiteSlot
                        companyId={companyId}
                        host={domain.host}
                        companyName={known.name}
                        canManage={canManage}
                        companyArchived={archived}
                        onOpenChange={onOpenChange}
                      />
                    </li>
                  ))}
                </ul>
              )}
            </section>
          )}
        </section>
      )}
    />
  );
}

function cachedCompany(companyId: string): CompanyWithAccess | undefined {
  const company = companyCache.get(companyId) as Company | undefined;
  return company && { company, canManage: false };
}
