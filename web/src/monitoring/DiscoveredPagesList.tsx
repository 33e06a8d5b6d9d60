import { PageSizeSelect } from '../widgets/PageSizeSelect';
import { pageKindLabels } from './monitored-page-records';
import type { DiscoveredPage } from './website-records';
import { clampPage, kindLabel, pageCount, pageSlice } from './website-rules';

export interface DiscoveredPagesListProps {
  available: DiscoveredPage[];
  // The effective selection: available addresses only, each once.
  selected: string[];
  page: number;
  pageSize: number;
  listId: string;
  busy: boolean;
  saving: boolean;
  onSelectAll: () => void;
  onDeselectAll: () => void;
  onToggle: (address: string, ticked: boolean) => void;
  onPage: (page: number) => void;
  onPageSize: (size: number) => void;
  onMonitor: () => void;
}

export function DiscoveredPagesList(props: DiscoveredPagesListProps) {
  const count = pageCount(props.available.length, props.pageSize);
  const current = clampPage(props.page, count);
  const ticked = new Set(props.selected);
  return (
    <div class="discovered-pages">
      <h3>Discovered pages</h3>
      <div class="discovered-controls">
        <button type="button" class="quiet-button" disabled={props.busy} onClick={props.onSelectAll}>
          Select all
        </button>
        <button type="button" class="quiet-button" disabled={props.busy} onClick={props.onDeselectAll}>
          Deselect all
        </button>
        <button
          type="button"
          class="primary-button"
          disabled={props.busy || props.selected.length === 0}
          onClick={props.onMonitor}
        >
          {props.saving ? 'Saving…' : `Monitor Selected (${props.selected.length})`}
        </button>
        <PageSizeSelect listId={props.listId} value={props.pageSize} onChange={props.onPageSize} />
      </div>
      {props.available.length > props.pageSize && (
        <div class="discovered-pager">
          <button
            type="button"
            class="quiet-button"
            disabled={props.busy || current <= 1}
            onClick={() => props.onPage(current - 1)}
          >
            Previous
          </button>
          <span>
            Page {current} of {count}
          </span>
          <button
            type="button"
            class="quiet-button"
            disabled={props.busy || current >= count}
            onClick={() => props.onPage(current + 1)}
          >
            Next
          </button>
        </div>
      )}
      <ul>
        {pageSlice(props.available, current, props.pageSize).map((page) => (
          <li key={page.url}>
            <label>
              <input
                type="checkbox"
                disabled={props.busy}
                aria-label={`Select ${page.url}`}
                checked={ticked.has(page.url)}
                onChange={(event) => props.onToggle(page.url, (event.currentTarget as HTMLInputElement).checked)}
              />
              <span class="discovered-kind">{kindLabel(page.classification, pageKindLabels)}</span>
              <span class="discovered-url">{page.url}</span>
            </label>
          </li>
        ))}
      </ul>
    </div>
  );
}
