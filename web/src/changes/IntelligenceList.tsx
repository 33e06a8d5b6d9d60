import { formatDateTime } from '../format/date-time';
import type { IntelligenceEvent } from './change-records';
import { feedOrder } from './intelligence-order';
import { analysisLead, IntelligenceMeta } from './IntelligenceMeta';

export interface IntelligenceListProps {
  events: IntelligenceEvent[];
  limit: number;
  onOpenChange: (changeId: string) => void;
}

export function IntelligenceList({ events, limit, onOpenChange }: IntelligenceListProps) {
  if (events.length === 0) return <p class="company-state panel">No intelligence events yet.</p>;
  return (
    <div class="intelligence-list">
      <ol>
        {feedOrder(events).map((event) => (
          <li key={event.id} class="reading panel">
            <IntelligenceMeta event={event} time={formatDateTime(event.createdAt)} />
            <h2>{event.title}</h2>
            <p>{event.summary}</p>
            <p>
              <span class="muted">{analysisLead(event)}</span>
              {event.analysis}
            </p>
            <p class="muted">{event.companies.map((company) => company.name).join(', ')}</p>
            <p class="detail-address">{event.canonicalUrl}</p>
            <button type="button" class="quiet-button" onClick={() => onOpenChange(event.changeId)}>
              View evidence
            </button>
          </li>
        ))}
      </ol>
      {events.length === limit && <p class="list-note">Showing the {limit} most recent events.</p>}
    </div>
  );
}
