import { useEffect, useState } from 'preact/hooks';
import { cacheKey, pageHistoryCache } from '../api/caches';
import { errorText, isAbortError } from '../api/errors';
import { listPageChanges } from '../changes/change-client';
import type { Change } from '../changes/change-records';
import { facetSummary } from '../changes/change-text';
import { ExportLinks } from '../changes/ExportLinks';
import { formatDateTime } from '../format/date-time';

const limit = 5;

export interface PageHistoryProps {
  companyId: string;
  host: string;
  page: string;
  reloadKey: number;
  onOpenChange: (changeId: string) => void;
}

// The recent changes of one website page, kept per page so that reopening shows them at once.
export function PageHistory({ companyId, host, page, reloadKey, onOpenChange }: PageHistoryProps) {
  const key = cacheKey(companyId, host, page, String(limit));
  const [shown, setShown] = useState<{ key: string; changes: Change[] | null; error: string | null }>(() => ({
    key,
    changes: (pageHistoryCache.get(key) as Change[] | undefined) ?? null,
    error: null,
  }));
  const current = shown.key === key ? shown : { key, changes: (pageHistoryCache.get(key) as Change[] | undefined) ?? null, error: null };

  useEffect(() => {
    const controller = new AbortController();
    if (!pageHistoryCache.has(key)) setShown({ key, changes: null, error: null });
    // A raised reload key follows a check: ask anew rather than join a request from before it.
    listPageChanges(companyId, host, page, limit, controller.signal, reloadKey > 0).then(
      (feed) => {
        if (controller.signal.aborted) return;
        pageHistoryCache.set(key, feed.changes);
        setShown({ key, changes: feed.changes, error: null });
      },
      (failure) => {
        if (controller.signal.aborted || isAbortError(failure) || pageHistoryCache.has(key)) return;
        setShown({ key, changes: null, error: errorText(failure, 'Changes could not be loaded.') });
      },
    );
    return () => controller.abort();
  }, [key, reloadKey]);

  if (current.error) return <p class="monitor-line is-error" role="alert">{current.error}</p>;
  if (!current.changes) return null;
  const exportAt = `/v1/companies/${encodeURIComponent(companyId)}/domains/${encodeURIComponent(host)}/changes/export?page=${encodeURIComponent(page)}`;
  return (
    <div class="page-history">
      {current.changes.length === 0 ? (
        <p class="monitor-empty">No retained changes yet.</p>
      ) : (
        <ol>
          {current.changes.map((change) => (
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
