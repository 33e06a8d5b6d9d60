import type { ChangeAnalysis } from './change-records';
import { byImportance } from './intelligence-order';
import { interpretationText } from './intelligence-labels';
import { analysisLead, IntelligenceMeta, kindLabel } from './IntelligenceMeta';

export function IntelligenceAnalysis({ intelligence }: { intelligence: ChangeAnalysis }) {
  const { interpretation, events } = intelligence;
  return (
    <section class="detail-section intelligence-analysis panel" aria-label="Intelligence">
      <h2>Analysis</h2>
      <p class="muted">Observed changes: the diff, screenshots, and structured changes are the evidence.</p>
      <p>{interpretationText(interpretation)}</p>
      {interpretation === 'current' && events.length === 0 && <p>This change has no product interpretation.</p>}
      {byImportance(events).map((event) => (
        <article key={event.id} class="reading">
          <IntelligenceMeta event={event} />
          <h3>{event.title}</h3>
          <p>
            <span class="muted">{kindLabel(event)}. </span>
            {event.summary}
          </p>
          <p>
            <span class="muted">{analysisLead(event)}</span>
            {event.analysis}
          </p>
          <p class="muted reading-note">
            {event.deterministic
              ? 'This reading records the structured comparison. It does not infer business significance.'
              : 'Recommended actions: this reading does not verify a business fact or recommend an action.'}
          </p>
        </article>
      ))}
    </section>
  );
}
