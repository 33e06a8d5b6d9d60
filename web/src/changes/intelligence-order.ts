import { timeOf } from '../format/date-time';
import type { IntelligenceEvent } from './change-records';
import { importanceRank } from './intelligence-labels';

// Most important first; equal ranks keep the service's order (the sort is stable).
export function byImportance(events: readonly IntelligenceEvent[]): IntelligenceEvent[] {
  return [...events].sort((a, b) => importanceRank(a.importance) - importanceRank(b.importance));
}

// Newest first, comparing the times as instants: texts with other offsets or fraction digits
// do not sort as strings. Equal instants go by importance; a time that does not parse goes last.
export function feedOrder(events: readonly IntelligenceEvent[]): IntelligenceEvent[] {
  const times = new Map(events.map((event) => [event, timeOf(event.createdAt)]));
  return [...events].sort((a, b) => {
    const ta = times.get(a) ?? null;
    const tb = times.get(b) ?? null;
    if (ta !== tb) {
      if (ta === null) return 1;
      if (tb === null) return -1;
      return tb - ta;
    }
    return importanceRank(a.importance) - importanceRank(b.importance);
  });
}
