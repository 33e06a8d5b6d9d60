import { useState } from 'preact/hooks';
import { useLoad } from '../loading/use-load';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { readPageSize } from '../widgets/page-size';
import { PageSizeSelect } from '../widgets/PageSizeSelect';
import { listWorkspaceChanges } from './change-client';
import { ChangesList } from './ChangesList';
import { ExportLinks } from './ExportLinks';
import './changes.css';

const listId = 'workspace-changes';

export function ChangesScreen({ onOpenChange }: { onOpenChange: (changeId: string) => void }) {
  const [pageSize, setPageSize] = useState(() => readPageSize(listId));
  const { state, retry } = useLoad(
    String(pageSize),
    (signal) => listWorkspaceChanges(pageSize, signal),
    'Changes could not be loaded.',
  );
  return (
    <section class="changes-screen">
      <div class="page-head">
        <div>
          <h1>Changes</h1>
          <p>Retained differences for pages this workspace monitors.</p>
        </div>
        <div class="page-head-actions">
          <ExportLinks path="/v1/changes/export" />
          <PageSizeSelect listId={listId} value={pageSize} onChange={setPageSize} />
        </div>
      </div>
      {state.status === 'loading' && <p class="company-state panel">Loading changes…</p>}
      {state.status === 'error' && <LoadErrorState message={state.message} onRetry={retry} />}
      {state.status === 'ready' && (
        <ChangesList changes={state.data.changes} limit={state.data.limit} onOpenChange={onOpenChange} />
      )}
    </section>
  );
}
