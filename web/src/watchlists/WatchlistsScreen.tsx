import { useState } from 'preact/hooks';
import { errorText } from '../api/errors';
import { formatDate } from '../format/date-time';
import { HelpLink } from '../help/HelpLink';
import { watchlistPath } from '../links/paths';
import { ScreenLink } from '../links/ScreenLink';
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
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');

  function closeForm() {
    setFormOpen(false);
    setFields(emptyFields);
    setError('');
  }

  async function create() {
    const name = fields.name.trim();
    if (name === '') {
      setError(nameRequired);
      return;
    }
    setSaving(true);
    setError('');
    try {
      const watchlist = await createWatchlist({ name, description: fields.description });
      const entry: WatchlistSummary = { ...watchlist, memberCount: 0 };
      setData((shown = []) => [entry, ...shown.filter((w) => w.id !== watchlist.id)]);
      closeForm();
      onOpenWatchlist(watchlist.id);
    } catch (failure) {
      setError(errorText(failure, 'The watchlist could not be created.'));
    } finally {
      setSaving(false);
    }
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
            <ScreenLink class="watchlist-link panel" href={watchlistPath(watchlist.id)} onOpen={() => onOpenWatchlist(watchlist.id)}>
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
            Collections of companies in this workspace. <HelpLink articleId="what-watchlists-are">About watchlists</HelpLink>
          </p>
        </div>
        {!formOpen && (
          <div class="page-head-actions">
            <button
              type="button"
              class="primary-button"
              onClick={() => {
                setError('');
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
          busy={saving}
          error={error}
          onSubmit={() => void create()}
          onCancel={closeForm}
        />
      )}
      {body}
    </section>
  );
}
