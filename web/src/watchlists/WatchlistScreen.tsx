import './watchlists.css';
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import type { LoadState } from '../loading/load-state';
import { useOrganizationKey } from '../loading/organization-key';
import { companyPath, sectionPath } from '../links/paths';
import { formatDate } from '../format/date-time';
import { listActiveCompanies } from '../companies/company-client';
import type { Company } from '../companies/company-records';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { isPlainClick } from '../links/plain-click';
import {
  addWatchlistMember,
  deleteWatchlist,
  getWatchlist,
  removeWatchlistMember,
  updateWatchlist,
} from './watchlist-client';
import type { WatchlistDetail, WatchlistFields } from './watchlist-records';
import { availableCompanies, withMember } from './watchlist-rules';
import { nameRequired, WatchlistFieldsForm } from './WatchlistFieldsForm';

const companiesFallback = 'Companies could not be loaded.';

function ScreenLink(props: { href: string; onOpen: () => void; class?: string; children: string }) {
  return (
    <a
      class={props.class}
      href={props.href}
      onClick={(event) => {
        if (!isPlainClick(event)) return;
        event.preventDefault();
        props.onOpen();
      }}
    >
      {props.children}
    </a>
  );
}

export interface WatchlistScreenProps {
  watchlistId: string;
  onWatchlists: () => void;
  onOpenCompany: (companyId: string) => void;
  onCompanies: () => void;
}

export function WatchlistScreen({ watchlistId, onWatchlists, onOpenCompany, onCompanies }: WatchlistScreenProps) {
  const organizationKey = useOrganizationKey();
  const [detail, setDetail] = useState<LoadState<WatchlistDetail>>({ status: 'loading' });
  const [companies, setCompanies] = useState<LoadState<Company[]>>({ status: 'loading' });
  const [reload, setReload] = useState(0);

  const [editing, setEditing] = useState(false);
  const [fields, setFields] = useState<WatchlistFields>({ name: '', description: '' });
  const [saving, setSaving] = useState(false);
  const [formError, setFormError] = useState('');
  const [confirmingDelete, setConfirmingDelete] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [adding, setAdding] = useState(false);
  const [choice, setChoice] = useState('');
  const [addBusy, setAddBusy] = useState(false);
  const [removing, setRemoving] = useState<string | null>(null);
  const [memberError, setMemberError] = useState('');
  const selectId = useId();

  // Replies of actions started on another watchlist are dropped.
  const shownId = useRef(watchlistId);
  shownId.current = watchlistId;

  useEffect(() => {
    setEditing(false);
    setConfirmingDelete(false);
    setAdding(false);
    setChoice('');
    setFormError('');
    setMemberError('');
  }, [watchlistId]);

  useEffect(() => {
    const controller = new AbortController();
    const settle =
      <T,>(set: (state: LoadState<T>) => void, fallback: string) =>
      (outcome: { data: T } | { failure: unknown }) => {
        if (controller.signal.aborted) return;
        if ('data' in outcome) set({ status: 'ready', data: outcome.data });
        else if (!isAbortError(outcome.failure))
          set({ status: 'error', message: errorText(outcome.failure, fallback) });
      };
    setDetail({ status: 'loading' });
    setCompanies({ status: 'loading' });
    getWatchlist(watchlistId, controller.signal).then(
      (data) => settle(setDetail, '')({ data }),
      (failure) => settle(setDetail, 'The watchlist could not be loaded.')({ failure }),
    );
    listActiveCompanies(controller.signal).then(
      (data) => settle(setCompanies, '')({ data }),
      (failure) => settle(setCompanies, companiesFallback)({ failure }),
    );
    return () => controller.abort();
  }, [watchlistId, reload, organizationKey]);

  const loaded = detail.status === 'ready' ? detail.data : null;
  const members = loaded?.members ?? [];
  const offered = companies.status === 'ready' ? availableCompanies(companies.data, members) : [];

  function updateLoaded(id: string, change: (data: WatchlistDetail) => WatchlistDetail) {
    if (shownId.current !== id) return;
    setDetail((state) => (state.status === 'ready' ? { status: 'ready', data: change(state.data) } : state));
  }

  async function save() {
    const id = watchlistId;
    const name = fields.name.trim();
    if (name === '') {
      setFormError(nameRequired);
      return;
    }
    setSaving(true);
    setFormError('');
    try {
      const watchlist = await updateWatchlist(id, { name, description: fields.description });
      updateLoaded(id, (data) => ({ ...data, watchlist }));
      if (shownId.current === id) setEditing(false);
    } catch (failure) {
      if (shownId.current === id) setFormError(errorText(failure, 'The watchlist could not be saved.'));
    } finally {
      setSaving(false);
    }
  }

  async function remove() {
    const id = watchlistId;
    setDeleting(true);
    try {
      await deleteWatchlist(id);
      if (shownId.current === id) onWatchlists();
    } catch (failure) {
      if (shownId.current === id) setFormError(errorText(failure, 'The watchlist could not be deleted.'));
    } finally {
      setDeleting(false);
    }
  }

  async function addMember() {
    const id = watchlistId;
    if (choice === '') {
      setMemberError('Choose a company.');
      return;
    }
    setAddBusy(true);
    setMemberError('');
    try {
      const member = await addWatchlistMember(id, choice);
      updateLoaded(id, (data) => ({ ...data, members: withMember(data.members, member) }));
      if (shownId.current === id) {
        setChoice('');
        setAdding(false);
      }
    } catch (failure) {
      if (shownId.current === id) setMemberError(errorText(failure, 'The company could not be added.'));
    } finally {
      setAddBusy(false);
    }
  }

  async function removeMember(companyId: string) {
    const id = watchlistId;
    setMemberError('');
    setRemoving(companyId);
    try {
      await removeWatchlistMember(id, companyId);
      updateLoaded(id, (data) => ({ ...data, members: data.members.filter((m) => m.companyId !== companyId) }));
    } catch (failure) {
      if (shownId.current === id) setMemberError(errorText(failure, 'The company could not be removed.'));
    } finally {
      setRemoving(null);
    }
  }

  const description = loaded?.watchlist.description ?? '';
  const companiesReadyEmpty = companies.status === 'ready' && companies.data.length === 0;

  return (
    <section class="watchlist-screen">
      <ScreenLink class="back-link" href={sectionPath('watchlists')} onOpen={onWatchlists}>
        Watchlists
      </ScreenLink>
      <div class="page-head">
        <div>
          <h1>{loaded ? loaded.watchlist.name : 'Watchlist'}</h1>
          <p>
            {loaded ? (
              <>
                {description && (
                  <>
                    {description}
                    <span aria-hidden="true"> · </span>
                  </>
                )}
                Updated {formatDate(loaded.watchlist.updatedAt)}
              </>
            ) : (
              'Companies collected in this workspace.'
            )}
          </p>
        </div>
        {loaded && !editing && !confirmingDelete && (
          <div class="page-head-actions">
            <button
              type="button"
              class="primary-button"
              onClick={() => {
                setFields({ name: loaded.watchlist.name, description: loaded.watchlist.description ?? '' });
                setFormError('');
                setConfirmingDelete(false);
                setEditing(true);
              }}
            >
              Edit
            </button>
            <button
              type="button"
              class="quiet-button danger-button"
              onClick={() => {
                setEditing(false);
                setFormError('');
                setConfirmingDelete(true);
              }}
            >
              Delete
            </button>
          </div>
        )}
      </div>

      {detail.status === 'loading' && <p class="company-state panel">Loading watchlist…</p>}
      {detail.status === 'error' && <LoadErrorState message={detail.message} onRetry={() => setReload((n) => n + 1)} />}

      {editing && (
        <WatchlistFieldsForm
          fields={fields}
          onFields={setFields}
          submitLabel="Save"
          busyLabel="Saving…"
          busy={saving}
          error={formError}
          onSubmit={() => void save()}
          onCancel={() => {
            setEditing(false);
            setFormError('');
          }}
        />
      )}

      {confirmingDelete && (
        <div class="watchlist-delete panel" role="group" aria-label="Delete watchlist">
          <p>Delete this watchlist? The companies stay in this workspace.</p>
          {formError && (
            <p class="company-error" role="alert">
              {formError}
            </p>
          )}
          <div class="watchlist-form-actions">
            <button type="button" class="quiet-button danger-button" disabled={deleting} onClick={() => void remove()}>
              {deleting ? 'Deleting…' : 'Delete watchlist'}
            </button>
            <button
              type="button"
              class="quiet-button"
              onClick={() => {
                setConfirmingDelete(false);
                setFormError('');
              }}
            >
              Cancel
            </button>
          </div>
        </div>
      )}

      {loaded && (
        <section class="watchlist-companies panel" aria-labelledby={`${selectId}-heading`}>
          <div class="watchlist-companies-head">
            <div>
              <h2 id={`${selectId}-heading`}>Companies</h2>
              <p>Companies in this watchlist. A company can belong to more than one.</p>
            </div>
            {companies.status === 'ready' && offered.length > 0 && !adding && (
              <button
                type="button"
                class="primary-button"
                onClick={() => {
                  setMemberError('');
                  setAdding(true);
                }}
              >
                Add Company
              </button>
            )}
          </div>

          {adding && (
            <form
              class="watchlist-add"
              onSubmit={(event) => {
                event.preventDefault();
                if (!addBusy) void addMember();
              }}
            >
              <label for={selectId}>Company</label>
              <select
                id={selectId}
                value={choice}
                onChange={(event) => setChoice((event.currentTarget as HTMLSelectElement).value)}
              >
                <option value="">Choose a company</option>
                {offered.map((company) => (
                  <option key={company.id} value={company.id}>
                    {company.name}
                  </option>
                ))}
              </select>
              <button type="submit" class="primary-button" disabled={addBusy}>
                {addBusy ? 'Adding…' : 'Add'}
              </button>
              <button
                type="button"
                class="quiet-button"
                onClick={() => {
                  setAdding(false);
                  setChoice('');
                  setMemberError('');
                }}
              >
                Cancel
              </button>
              {memberError && (
                <p class="company-error" role="alert">
                  {memberError}
                </p>
              )}
            </form>
          )}

          {companies.status === 'error' && <p class="company-error">{companies.message}</p>}
          {companiesReadyEmpty && (
            <p class="company-state">
              No companies yet.{' '}
              <ScreenLink href={sectionPath('companies')} onOpen={onCompanies}>
                Add a company
              </ScreenLink>{' '}
              before placing one here.
            </p>
          )}
          {companies.status === 'ready' && companies.data.length > 0 && offered.length === 0 && members.length > 0 && (
            <p class="company-state">Every company in this workspace is already in this watchlist.</p>
          )}
          {members.length === 0 && !companiesReadyEmpty && (
            <p class="company-state">No companies in this watchlist yet.</p>
          )}
          {members.length > 0 && (
            <ul class="watchlist-members">
              {members.map((member) => (
                <li key={member.companyId}>
                  <ScreenLink href={companyPath(member.companyId)} onOpen={() => onOpenCompany(member.companyId)}>
                    {member.name}
                  </ScreenLink>
                  <button
                    type="button"
                    class="quiet-button"
                    aria-label={`Remove ${member.name}`}
                    disabled={removing === member.companyId}
                    onClick={() => void removeMember(member.companyId)}
                  >
                    {removing === member.companyId ? 'Removing…' : 'Remove'}
                  </button>
                </li>
              ))}
            </ul>
          )}
          {!adding && memberError && (
            <p class="company-error" role="alert">
              {memberError}
            </p>
          )}
        </section>
      )}
    </section>
  );
}
