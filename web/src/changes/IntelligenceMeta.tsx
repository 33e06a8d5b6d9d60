import type { IntelligenceEvent } from './change-records';
import { categoryLabel, confidenceLabel, importanceLabel } from './intelligence-labels';

export const kindLabel = (event: IntelligenceEvent) => (event.deterministic ? 'Observed change' : 'AI interpretation');
export const analysisLead = (event: IntelligenceEvent) =>
  event.deterministic ? 'What changed. ' : 'Potential business significance. ';

// The line of labels above a reading; `time` goes before the kind when given.
export function IntelligenceMeta({ event, time }: { event: IntelligenceEvent; time?: string }) {
  return (
    <p class="reading-meta">
      <span class={`importance importance-${event.importance}`}>{importanceLabel(event.importance)}</span>
      <span>{categoryLabel(event.category)}</span>
      <span>{confidenceLabel(event.confidence)} confidence</span>
      {time !== undefined && <span>{time}</span>}
      <span>{kindLabel(event)}</span>
    </p>
  );
}
