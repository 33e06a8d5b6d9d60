import { useState } from 'preact/hooks';
import { formatDate } from '../format/date-time';
import { HelpLink } from '../help/HelpLink';
import { watchlistPath } from '../links/paths';
import { ScreenLink } from '../links/ScreenLink';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { createWatchlist, listWatchlists } from './watchlist-client';
import type { WatchlistFields, WatchlistSummary } from './watchlist-records';
import { memberCountText } from './watchlist-rules';
import { nameRequired, WatchlistFieldsForm } from './WatchlistFieldsForm';
import './watchlists.css';

const emptyFields: WatchlistFields = { name: '', description: '' };

export function WatchlistsScreen({ onOpenWatchlist }: { onOpenWatchlist: (watchlistId: string) => void }) {
  const { state, retry, setData } = useLoad('watchlists', listWatchlists, 'Watchlists could not be loaded.');
  const [formOpen, setFormOpen] = useState(false);
  const [fields, setFields] = useState(emptyFields);
  const action = useAction();

  function closeForm() {
    setFormOpen(false);
    setFields(emptyFields);
    action.fail(null);
  }

  function create() {
    const name = fields.name.trim();
    if (name === '') {
      action.fail(nameRequired);
      return;
    }
    void action.run(
      true,
      async ({ step }) => {
        const watchlist = await step(createWatchlist({ name, description: fields.description }));
        const entry: WatchlistSummary = { ...watchlist, memberCount: 0 };
        setData((shown = []) => [entry, ...shown.filter((w) => w.id !== watchlist.id)]);
        closeForm();
        onOpenWatchlist(watchlist.id);
      },
      'The watchlist could not be created.',
    );
  }

  let body;
  if (state.status === 'loading') body = <p class="company-state panel">Loading watchlists…</p>;
  else if (state.status === 'error') body = <LoadErrorState message={state.message} onRetry={retry} />;
  else if (state.data.length === 0)
    body = <p class="company-state panel">No watchlists yet. Create one to group the companies you care about.</p>;
  else
    body = (
      <ul class="watchlist-list">
        {state.data.map((watchlist) => (
          <li key={watchlist.id}>
            <ScreenLink
              class="watchlist-link panel"
              href={watchlistPath(watchlist.id)}
              onOpen={() => onOpenWatchlist(watchlist.id)}
            >
              <strong>{watchlist.name}</strong>
              {watchlist.description && <span class="watchlist-description">{watchlist.description}</span>}
              <span class="watchlist-meta">
                {memberCountText(watchlist.memberCount)} · Updated {formatDate(watchlist.updatedAt)}
              </span>
            </ScreenLink>
          </li>
        ))}
      </ul>
    );

  return (
    <section class="watchlists-screen">
      <div class="page-head">
        <div>
          <h1>Watchlists</h1>
          <p>
            Collections of companies in this workspace.{' '}
            <HelpLink articleId="what-watchlists-are">About watchlists</HelpLink>
          </p>
        </div>
        {!formOpen && (
          <div class="page-head-actions">
            <button
              type="button"
              class="primary-button"
              onClick={() => {
                action.fail(null);
                setFormOpen(true);
              }}
            >
              Create Watchlist
            </button>
          </div>
        )}
      </div>
      {formOpen && (
        <WatchlistFieldsForm
          fields={fields}
          onFields={setFields}
          submitLabel="Create"
          busyLabel="Creating…"
          busy={action.busy}
          error={action.error ?? ''}
          onSubmit={create}
          onCancel={closeForm}
        />
      )}
      {body}
    </section>
  );
}
