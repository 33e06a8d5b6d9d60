import { useEffect, useState } from 'preact/hooks';
import { companyCache, websitesCache } from '../api/caches';
import { errorText, isAbortError } from '../api/errors';
import type { LoadState } from '../loading/load-state';
import { useOrganizationKey } from '../loading/organization-key';
import { formatDate } from '../format/date-time';
import { sectionPath } from '../links/paths';
import { ConfirmDialog } from '../widgets/ConfirmDialog';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { AddCompanyControl } from './AddCompanyControl';
import { addWebsite, archiveCompany, getCompany, listWebsites, renameCompany, restoreCompany } from './company-client';
import type { Company, Domain } from './company-records';
import { WebsiteSlot } from './WebsiteSlot';
import './companies.css';

export interface CompanyScreenProps {
  companyId: string;
  onCompanies: () => void;
  onOpenChange: (changeId: string) => void;
  onCompanyChanges: () => void;
}

const lifecycleTexts = {
  archive: {
    title: 'Archive company',
    message:
      'Archiving stops monitoring this company’s active pages. Their history remains available, and those pages no longer use monitoring slots.',
    confirm: 'Archive Company',
  },
  restore: {
    title: 'Restore company',
    message: 'Restoring this company does not restart monitoring. Its pages stay paused.',
    confirm: 'Restore Company',
  },
};

function cached<T>(value: T | undefined): LoadState<T> {
  return value === undefined ? { status: 'loading' } : { status: 'ready', data: value };
}

// A new company id (or organization) starts a fresh view: its forms, dialog and errors go.
export function CompanyScreen(props: CompanyScreenProps) {
  const organizationKey = useOrganizationKey();
  return <CompanyView key={`${organizationKey}\n${props.companyId}`} {...props} />;
}

function CompanyView({ companyId, onCompanies, onOpenChange, onCompanyChanges }: CompanyScreenProps) {
  const [company, setCompany] = useState<LoadState<Company>>(() => cached(companyCache.get(companyId) as Company | undefined));
  const [websites, setWebsites] = useState<LoadState<Domain[]>>(() => cached(websitesCache.get(companyId) as Domain[] | undefined));
  const [canManage, setCanManage] = useState(false);
  const [reload, setReload] = useState(0);

  const [editing, setEditing] = useState(false);
  const [editName, setEditName] = useState('');
  const [editError, setEditError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const [dialog, setDialog] = useState<'archive' | 'restore' | null>(null);
  const [dialogPending, setDialogPending] = useState(false);
  const [lifecycleError, setLifecycleError] = useState<string | null>(null);

  const [websiteFormOpen, setWebsiteFormOpen] = useState(false);
  const [website, setWebsite] = useState('');
  const [websiteError, setWebsiteError] = useState<string | null>(null);
  const [addingWebsite, setAddingWebsite] = useState(false);

  useEffect(() => {
    const controller = new AbortController();
    const { signal } = controller;
    if (!companyCache.has(companyId)) setCompany({ status: 'loading' });
    if (!websitesCache.has(companyId)) setWebsites({ status: 'loading' });
    getCompany(companyId, signal).then(
      (reply) => {
        if (signal.aborted) return;
        companyCache.set(companyId, reply.company);
        setCanManage(reply.canManage);
        setCompany({ status: 'ready', data: reply.company });
      },
      (failure: unknown) => {
        // A failed refresh of a cached company shows nothing.
        if (signal.aborted || isAbortError(failure) || companyCache.has(companyId)) return;
        setCompany({ status: 'error', message: errorText(failure, 'The company could not be loaded.') });
      },
    );
    listWebsites(companyId, signal).then(
      (list) => {
        if (signal.aborted) return;
        websitesCache.set(companyId, list);
        setWebsites({ status: 'ready', data: list });
      },
      (failure: unknown) => {
        if (signal.aborted || isAbortError(failure) || websitesCache.has(companyId)) return;
        setWebsites({ status: 'error', message: errorText(failure, 'Websites could not be loaded.') });
      },
    );
    return () => controller.abort();
  }, [companyId, reload]);

  const known = company.status === 'ready' ? company.data : null;
  const archived = known !== null && known.archivedAt !== null;
  const retry = () => setReload((n) => n + 1);
  const showCompany = (updated: Company) => {
    companyCache.set(companyId, updated);
    setCompany({ status: 'ready', data: updated });
  };

  const startEdit = () => {
    setEditName(known?.name ?? '');
    setEditError(null);
    setEditing(true);
  };
  const submitEdit = async (event: Event) => {
    event.preventDefault();
    const name = editName.trim();
    if (name === '') {
      setEditError('Enter a company name.');
      return;
    }
    setEditError(null);
    setSaving(true);
    try {
      showCompany(await renameCompany(companyId, name));
      setEditing(false);
    } catch (failure) {
      setEditError(errorText(failure, 'The company could not be saved.'));
    } finally {
      setSaving(false);
    }
  };

  const openDialog = (action: 'archive' | 'restore') => {
    setLifecycleError(null);
    setDialog(action);
  };
  const confirmDialog = async () => {
    if (!dialog) return;
    setDialogPending(true);
    try {
      showCompany(await (dialog === 'archive' ? archiveCompany(companyId) : restoreCompany(companyId)));
      setDialog(null);
      setLifecycleError(null);
    } catch (failure) {
      setLifecycleError(errorText(failure, 'The company could not be updated.'));
    } finally {
      setDialogPending(false);
    }
  };

  const closeWebsiteForm = () => {
    setWebsiteFormOpen(false);
    setWebsite('');
    setWebsiteError(null);
  };
  const submitWebsite = async (event: Event) => {
    event.preventDefault();
    const text = website.trim();
    if (text === '') {
      setWebsiteError('Enter a website.');
      return;
    }
    setWebsiteError(null);
    setAddingWebsite(true);
    try {
      const added = await addWebsite(companyId, text);
      // From the list as it is now: a refresh may have brought other websites meanwhile.
      setWebsites((latest) => {
        const current = latest.status === 'ready' ? latest.data : [];
        const next = current.some((d) => d.host === added.host) ? current : [added, ...current];
        websitesCache.set(companyId, next);
        return { status: 'ready', data: next };
      });
      closeWebsiteForm();
    } catch (failure) {
      setWebsiteError(errorText(failure, 'The website could not be added.'));
    } finally {
      setAddingWebsite(false);
    }
  };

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
                <button type="button" class="quiet-button" onClick={startEdit}>
                  Edit Company
                </button>
              )}
              {canManage && known && !archived && (
                <button type="button" class="quiet-button" onClick={() => openDialog('archive')}>
                  Archive Company
                </button>
              )}
              {canManage && archived && (
                <button type="button" class="quiet-button" onClick={() => openDialog('restore')}>
                  Restore Company
                </button>
              )}
            </div>
          </div>
          {form}
          {company.status === 'loading' && <p class="company-state panel">Loading company…</p>}
          {company.status === 'error' && <LoadErrorState message={company.message} onRetry={retry} />}
          {archived && <p class="archived-note">This company is archived. Its pages stay paused until you resume them.</p>}
          {dialog && (
            <ConfirmDialog
              title={lifecycleTexts[dialog].title}
              message={lifecycleTexts[dialog].message}
              confirmLabel={lifecycleTexts[dialog].confirm}
              pending={dialogPending}
              onConfirm={() => void confirmDialog()}
              onCancel={() => {
                setDialog(null);
                setLifecycleError(null);
              }}
            />
          )}
          {lifecycleError && (
            <p class="company-error" role="alert">
              {lifecycleError}
            </p>
          )}
          {editing && (
            <form class="inline-form panel" onSubmit={submitEdit}>
              <label>
                Name
                <input type="text" maxLength={200} autoComplete="off" value={editName} onInput={(e) => setEditName(e.currentTarget.value)} />
              </label>
              <button type="submit" class="primary-button" disabled={saving}>
                {saving ? 'Saving…' : 'Save'}
              </button>
              <button
                type="button"
                class="quiet-button"
                onClick={() => {
                  setEditing(false);
                  setEditError(null);
                }}
              >
                Cancel
              </button>
              {editError && (
                <p class="company-error" role="alert">
                  {editError}
                </p>
              )}
            </form>
          )}
          {known && (
            <section class="websites-section" aria-labelledby="company-websites-heading">
              <div class="section-head">
                <div>
                  <h2 id="company-websites-heading">Websites</h2>
                  <p>Public websites associated with this company.</p>
                </div>
                {websites.status === 'ready' && !websiteFormOpen && !archived && (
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
                <form class="inline-form panel" onSubmit={submitWebsite}>
                  <label>
                    Website
                    <input
                      type="text"
                      placeholder="example.com"
                      autoComplete="off"
                      value={website}
                      onInput={(e) => setWebsite(e.currentTarget.value)}
                    />
                  </label>
                  <button type="submit" class="primary-button" disabled={addingWebsite}>
                    {addingWebsite ? 'Adding…' : 'Add Website'}
                  </button>
                  <button type="button" class="quiet-button" onClick={closeWebsiteForm}>
                    Cancel
                  </button>
                  {websiteError && (
                    <p class="company-error" role="alert">
                      {websiteError}
                    </p>
                  )}
                </form>
              )}
              {websites.status === 'loading' && <p class="company-state panel">Loading websites…</p>}
              {websites.status === 'error' && <LoadErrorState message={websites.message} onRetry={retry} />}
              {websites.status === 'ready' && websites.data.length === 0 && (
                <p class="company-state panel">No websites are associated yet.</p>
              )}
              {websites.status === 'ready' && websites.data.length > 0 && (
                <ul class="website-list">
                  {websites.data.map((domain) => (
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
