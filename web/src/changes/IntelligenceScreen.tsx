import { useEffect, useState } from 'preact/hooks';
import { reportIntelligenceViewed } from '../analytics/view-events';
import { HelpLink } from '../help/HelpLink';
import { useLoad } from '../loading/use-load';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { readPageSize } from '../widgets/page-size';
import { PageSizeSelect } from '../widgets/PageSizeSelect';
import { listIntelligence } from './change-client';
import { IntelligenceList } from './IntelligenceList';
import './changes.css';

const listId = 'intelligence';

export function IntelligenceScreen({ onOpenChange }: { onOpenChange: (changeId: string) => void }) {
  const [pageSize, setPageSize] = useState(() => readPageSize(listId));
  const { state, retry } = useLoad(
    String(pageSize),
    (signal) => listIntelligence(pageSize, signal),
    'Intelligence could not be loaded.',
  );
  const ready = state.status === 'ready' ? state.data : null;
  useEffect(() => {
    if (ready) reportIntelligenceViewed('feed');
  }, [ready]);
  return (
    <section class="intelligence-screen">
      <div class="page-head">
        <div>
          <h1>Intelligence</h1>
          <p>
            What recent factual changes appear to mean.{' '}
            <HelpLink articleId="what-intelligence-analyzes">About Intelligence</HelpLink>
          </p>
        </div>
        <div class="page-head-actions">
          <PageSizeSelect listId={listId} value={pageSize} onChange={setPageSize} />
        </div>
      </div>
      {state.status === 'loading' && <p class="company-state panel">Loading intelligence…</p>}
      {state.status === 'error' && <LoadErrorState message={state.message} onRetry={retry} />}
      {ready && <IntelligenceList events={ready.events} limit={ready.limit} onOpenChange={onOpenChange} />}
    </section>
  );
}
