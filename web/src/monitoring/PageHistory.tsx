import { cacheKey, pageHistoryCache } from '../api/caches';
import { listPageChanges } from '../changes/change-client';
import type { Change } from '../changes/change-records';
import { facetSummary } from '../changes/change-text';
import { ExportLinks } from '../changes/ExportLinks';
import { formatDateTime } from '../format/date-time';
import { useLoad } from '../loading/use-load';

const limit = 5;

export interface PageHistoryProps {
  companyId: string;
  host: string;
  page: string;
  reloadKey: number;
  onOpenChange: (changeId: string) => void;
}

// The recent changes of one website page, kept per page so that reopening shows them at once; a
// failed refresh of changes shown says nothing.
export function PageHistory({ companyId, host, page, reloadKey, onOpenChange }: PageHistoryProps) {
  const key = cacheKey(companyId, host, page, String(limit));
  const { state } = useLoad(
    `${key}\n${reloadKey}`,
    async (signal) => {
      // A raised reload key follows a check: ask anew rather than join a request from before it.
      const feed = await listPageChanges(companyId, host, page, limit, signal, reloadKey > 0);
      pageHistoryCache.set(key, feed.changes);
      return feed.changes;
    },
    'Changes could not be loaded.',
    { cached: () => pageHistoryCache.get(key) as Change[] | undefined, scope: key },
  );

  if (state.status === 'error')
    return (
      <p class="monitor-line is-error" role="alert">
        {state.message}
      </p>
    );
  if (state.status === 'loading') return null;
  const changes = state.data;
  const exportAt = `/v1/companies/${encodeURIComponent(companyId)}/domains/${encodeURIComponent(host)}/changes/export?page=${encodeURIComponent(page)}`;
  return (
    <div class="page-history">
      {changes.length === 0 ? (
        <p class="monitor-empty">No retained changes yet.</p>
      ) : (
        <ol>
          {changes.map((change) => (
            <li key={change.id}>
              <button type="button" class="quiet-button" onClick={() => onOpenChange(change.id)}>
                {[...facetSummary(change), formatDateTime(change.createdAt)].join(' · ')}
              </button>
            </li>
          ))}
        </ol>
      )}
      <ExportLinks path={exportAt} />
    </div>
  );
}
