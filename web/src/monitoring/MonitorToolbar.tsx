import type { ComponentChildren } from 'preact';
import { SegmentedFilter } from '../widgets/SegmentedFilter';
import { stateFilterOptions, type StateCounts } from './monitor-rules';
import type { PageState } from './monitored-page-records';

export interface MonitorToolbarProps {
  // The search field's name and placeholder.
  searchLabel: string;
  search: string;
  onSearch: (text: string) => void;
  counts: StateCounts;
  filter: PageState;
  onFilter: (filter: PageState) => void;
  // What follows the filter (the bulk checks of Monitored Pages).
  children?: ComponentChildren;
}

// The search and the state filter above a list of monitored pages.
export function MonitorToolbar(props: MonitorToolbarProps) {
  return (
    <div class="monitor-toolbar">
      <input
        type="search"
        aria-label={props.searchLabel}
        placeholder={props.searchLabel}
        value={props.search}
        onInput={(event) => props.onSearch((event.currentTarget as HTMLInputElement).value)}
      />
      <SegmentedFilter
        label="Monitored pages"
        value={props.filter}
        options={stateFilterOptions(props.counts)}
        onChange={props.onFilter}
      />
      {props.children}
    </div>
  );
}
