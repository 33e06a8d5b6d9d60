import { formatDateTime } from '../format/date-time';
import type { Change } from './change-records';
import { facetSummary } from './change-text';
import './changes.css';

export interface ChangesListProps {
  changes: Change[];
  limit: number;
  onOpenChange: (changeId: string) => void;
}

export function signalLine(change: Change): string {
  const signals = change.country ? [`From ${change.country}`] : [];
  return [...signals, ...facetSummary(change)].join(' · ');
}

export function ChangesList({ changes, limit, onOpenChange }: ChangesListProps) {
  if (changes.length === 0) return <p class="company-state panel">No retained changes yet.</p>;
  return (
    <div class="changes-list">
      <ol>
        {changes.map((change) => (
          <li key={change.id}>
            <button type="button" class="change-row panel" onClick={() => onOpenChange(change.id)}>
              <span class="change-companies">{change.companies.map((company) => company.name).join(', ')}</span>
              <span class="change-address">{change.canonicalUrl}</span>
              <span class="change-time">{formatDateTime(change.createdAt)}</span>
              <span class="change-signals">{signalLine(change)}</span>
            </button>
          </li>
        ))}
      </ol>
      {changes.length === limit && <p class="list-note">Showing the {limit} most recent changes.</p>}
    </div>
  );
}
