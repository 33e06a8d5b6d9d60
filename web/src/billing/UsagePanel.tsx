import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { GeographicSummary } from '../geographic/GeographicSummary';
import { HelpLink } from '../help/HelpLink';
import { useLoad } from '../loading/use-load';
import { slotOverLimitText } from '../monitoring/monitor-rules';
import { loadUsage } from './billing-client';
import type { Usage } from './billing-records';
import { monitoringFrequencyText, usageDate, usagePlanLine } from './billing-text';
import './billing.css';

const localNumber = (value: number) => value.toLocaleString();

function Tile({ title, value, children }: { title: string; value: string; children: ComponentChildren }) {
  return (
    <section class="panel usage-tile">
      <h3>{title}</h3>
      <p class="usage-value">{value}</p>
      {children}
    </section>
  );
}

function UsageDetails({ usage }: { usage: Usage }) {
  const { pages, monitoring, captures } = usage;
  const overLimit = slotOverLimitText(pages.used, pages.allowance);
  const windowLine = captures.periodEndsAt
    ? `Window ends ${usageDate(captures.periodEndsAt)}.`
    : captures.allowance > 0
      ? 'The next window starts with the next capture.'
      : null;
  return (
    <>
      <p class="usage-plan">{usagePlanLine(usage.plan)}</p>
      <div class="usage-grid">
        <Tile title="Monitored pages" value={`${localNumber(pages.used)} of ${localNumber(pages.allowance)}`}>
          <p>{localNumber(pages.remaining)} remaining · enabled pages only</p>
          {overLimit && <p class="company-error">{overLimit}</p>}
        </Tile>
        <Tile title="Plan monitoring frequency" value={monitoringFrequencyText(monitoring.intervalMs)}>
          <p>Individual pages may use a slower interval.</p>
        </Tile>
        <Tile
          title="Plan evidence retention"
          value={monitoring.retentionDays === null ? 'Unavailable' : `${localNumber(monitoring.retentionDays)} days`}
        >
          <p>Your plan’s evidence retention allowance.</p>
        </Tile>
        <Tile title="Monitoring captures" value={`${localNumber(captures.used)} of ${localNumber(captures.allowance)}`}>
          <p>{localNumber(captures.remaining)} remaining in this 30-day usage window.</p>
          {windowLine && <p>{windowLine}</p>}
        </Tile>
      </div>
      <p class="billing-note">
        Page allowances count enabled monitored pages. Capture usage follows the existing monitoring accounting.
      </p>
      <GeographicSummary />
    </>
  );
}

export function UsagePanel() {
  // "Refresh" is a new key: the figures go until the new ones arrive.
  const [refreshes, setRefreshes] = useState(0);
  const { state } = useLoad(String(refreshes), loadUsage, 'Usage could not be loaded. Try again.');
  const loading = state.status === 'loading';

  return (
    <section class="usage-panel">
      <div class="page-head">
        <div>
          <h2>Usage &amp; Limits</h2>
          <p>
            Current organization usage and plan allowances.{' '}
            <HelpLink articleId="monitoring-and-capture-allowances">About allowances</HelpLink>
          </p>
        </div>
        <div class="page-head-actions">
          <button type="button" class="quiet-button" disabled={loading} onClick={() => setRefreshes((n) => n + 1)}>
            Refresh
          </button>
        </div>
      </div>
      {loading && (
        <p class="company-state" role="status">
          Loading usage…
        </p>
      )}
      {state.status === 'error' && (
        <p class="company-error" role="alert">
          {state.message}
        </p>
      )}
      {state.status === 'ready' && <UsageDetails usage={state.data} />}
    </section>
  );
}
