import { statusLabel } from './check-history-labels';

// Failed ones stand out, completed and skipped ones are muted (see check-history.css).
export function HistoryStatus({ status }: { status: string }) {
  return <span class={`history-status is-${status}`}>{statusLabel(status)}</span>;
}

// The items of a summary line, separated by a middle dot.
export function SummaryLine({ items }: { items: preact.ComponentChildren[] }) {
  const shown = items.filter((item) => item !== null && item !== undefined && item !== false && item !== '');
  return (
    <p class="history-summary">
      {shown.map((item, index) => (
        <>
          {index > 0 && ' · '}
          {item}
        </>
      ))}
    </p>
  );
}
