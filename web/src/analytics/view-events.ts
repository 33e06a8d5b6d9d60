import { track } from './track';

export function reportChangeViewed(changeId: string): void {
  track('change_viewed', { eventId: `change_viewed:${changeId}`, action: 'view_change', outcome: 'viewed' });
}

// `subject` is a change id, or "feed" for the intelligence feed.
export function reportIntelligenceViewed(subject: string): void {
  track('intelligence_viewed', { eventId: `intelligence_viewed:${subject}`, action: 'view_intelligence', outcome: 'viewed' });
}

export function reportEvidenceViewed(observationId: string): void {
  track('evidence_viewed', { eventId: `evidence_viewed:${observationId}`, action: 'view_evidence', outcome: 'viewed' });
}
