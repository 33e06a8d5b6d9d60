import { formatCount } from './report-format';

export function ReportMetric({
  label,
  value,
  note,
  emphasis = false,
}: {
  label: string;
  value: number;
  note: string;
  emphasis?: boolean;
}) {
  return (
    <div class={emphasis ? 'report-metric report-metric-alert' : 'report-metric'}>
      <span class="report-metric-label">{label}</span>
      <strong class="report-metric-value">{formatCount(value)}</strong>
      <span class="report-secondary">{note}</span>
    </div>
  );
}
