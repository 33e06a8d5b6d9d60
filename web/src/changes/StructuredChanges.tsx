import type { StructuredChangesRecord } from './change-records';
import { structuredFactLines } from './change-text';

export function StructuredChanges({ structured }: { structured: StructuredChangesRecord }) {
  if (!structured || structured.facts.length === 0) return null;
  return (
    <section class="detail-section panel" aria-label="Structured changes">
      <h2>Structured changes</h2>
      <ul class="fact-lines">
        {structuredFactLines(structured.facts).map((line, index) => (
          <li key={index}>
            <small class="muted">{line.label}</small>
            <span>{line.detail}</span>
          </li>
        ))}
      </ul>
      {structured.bounded && <p class="muted">Additional structured changes were omitted.</p>}
    </section>
  );
}
