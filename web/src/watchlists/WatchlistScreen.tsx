import { useState } from 'preact/hooks';
import { listActiveCompanies } from '../companies/company-client';
import { formatDate } from '../format/date-time';
import { sectionPath } from '../links/paths';
import { ScreenLink } from '../links/ScreenLink';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { AlertLine } from '../widgets/AlertLine';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { deleteWatchlist, getWatchlist, updateWatchlist } from './watchlist-client';
import type { WatchlistDetail, WatchlistFields } from './watchlist-records';
import { nameRequired, WatchlistFieldsForm } from './WatchlistFieldsForm';
import { WatchlistMembers } from './WatchlistMembers';
import './watchlists.css';

export interface WatchlistScreenProps {
  watchlistId: string;
  onWatchlists: () => void;
  onOpenCompany: (companyId: string) => void;
  onCompanies: () => void;
}

// Another watchlist starts a fresh view: its loads, forms, confirmation and errors go.
export function WatchlistScreen(props: WatchlistScreenProps) {
  return <WatchlistView key={props.watchlistId} {...props} />;
}

type Mode = { kind: 'view' } | { kind: 'editing'; fields: WatchlistFields } | { kind: 'deleting' };

function WatchlistView({ watchlistId, onWatchlists, onOpenCompany, onCompanies }: WatchlistScreenProps) {
  const detail = useLoad(
    `watchlist\n${watchlistId}`,
    (signal) => getWatchlist(watchlistId, signal),
    'The watchlist could not be loaded.',
  );
  const companies = useLoad('companies', listActiveCompanies, 'Companies could not be loaded.');
  const [mode, setMode] = useState<Mode>({ kind: 'view' });
  // An action that ends after the view has gone (another watchlist, another screen) does nothing.
  const action = useAction(detail);
  const { busy, error } = action;

  const loaded = detail.state.status === 'ready' ? detail.state.data : null;
  const change = (update: (data: WatchlistDetail) => WatchlistDetail) => detail.setData((data) => update(data!));
  const enter = (next: Mode) => {
    action.fail(null);
    setMode(next);
  };

  const save = (fields: WatchlistFields) => {
    const name = fields.name.trim();
    if (name === '') return action.fail(nameRequired);
    void action.run(
      true,
      async ({ step }) => {
        const watchlist = await step(updateWatchlist(watchlistId, { name, description: fields.description }));
        change((data) => ({ ...data, watchlist }));
        setMode({ kind: 'view' });
      },
      'The watchlist could not be saved.',
    );
  };
  const remove = () =>
    void action.run(
      true,
      async ({ step }) => {
        await step(deleteWatchlist(watchlistId));
        onWatchlists();
      },
      'The watchlist could not be deleted.',
    );

  const description = loaded?.watchlist.description ?? '';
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
        {loaded && mode.kind === 'view' && (
          <div class="page-head-actions">
            <button
              type="button"
              class="primary-button"
              onClick={() => enter({ kind: 'editing', fields: { name: loaded.watchlist.name, description } })}
            >
              Edit
            </button>
            <button type="button" class="quiet-button danger-button" onClick={() => enter({ kind: 'deleting' })}>
              Delete
            </button>
          </div>
        )}
      </div>

      {detail.state.status === 'loading' && <p class="company-state panel">Loading watchlist…</p>}
      {detail.state.status === 'error' && (
        <LoadErrorState
          message={detail.state.message}
          onRetry={() => {
            detail.retry();
            companies.retry();
          }}
        />
      )}

      {mode.kind === 'editing' && (
        <WatchlistFieldsForm
          fields={mode.fields}
          onFields={(fields) => setMode({ kind: 'editing', fields })}
          submitLabel="Save"
          busyLabel="Saving…"
          busy={busy}
          error={error ?? ''}
          onSubmit={() => save(mode.fields)}
          onCancel={() => enter({ kind: 'view' })}
        />
      )}

      {mode.kind === 'deleting' && (
        <div class="watchlist-delete panel" role="group" aria-label="Delete watchlist">
          <p>Delete this watchlist? The companies stay in this workspace.</p>
          <AlertLine message={error} />
          <div class="watchlist-form-actions">
            <button type="button" class="quiet-button danger-button" disabled={busy} onClick={remove}>
              {busy ? 'Deleting…' : 'Delete watchlist'}
            </button>
            <button type="button" class="quiet-button" onClick={() => enter({ kind: 'view' })}>
              Cancel
            </button>
          </div>
        </div>
      )}

      {loaded && (
        <WatchlistMembers
          watchlistId={watchlistId}
          members={loaded.members}
          companies={companies.state}
          onMembers={(update) => change((data) => ({ ...data, members: update(data.members) }))}
          onOpenCompany={onOpenCompany}
          onCompanies={onCompanies}
        />
      )}
    </section>
  );
}
