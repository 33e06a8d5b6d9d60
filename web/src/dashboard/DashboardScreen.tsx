import { useLayoutEffect } from 'preact/hooks';
import { getDashboardSnapshot, setDashboardSnapshot } from '../api/caches';
import { SubscriptionOnboarding } from '../billing/SubscriptionOnboarding';
import { useBillingStatus } from '../billing/use-billing-status';
import { markStartup, markStartupPainted } from '../bridge/startup-marks';
import { GeographicSummaryCard, useGeographicStatus } from '../geographic/GeographicSummary';
import type { GeographicQuota } from '../geographic/geographic-records';
import type { LoadState } from '../loading/load-state';
import { useLoad } from '../loading/use-load';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { ChangeTypesChart, DayBars, Sparkline } from './charts';
import { dashboardFailure, loadDashboard } from './dashboard-client';
import type { DashboardView } from './dashboard-view';
import { kindClass } from './kinds';
import './dashboard.css';

export interface DashboardScreenProps {
  onOpenChange: (changeId: string) => void;
  onChoosePlan: () => void;
  onUsage: () => void;
}

const noChanges = 'No changes in the last 7 days.';

function RecentChanges({ view, onOpenChange }: { view: DashboardView; onOpenChange: (id: string) => void }) {
  return (
    <section class="panel dashboard-panel recent-changes">
      <h2>Recent Meaningful Changes</h2>
      {view.cards.length === 0 ? (
        <p class="dashboard-empty">No meaningful changes in the last 7 days.</p>
      ) : (
        <ul class="change-cards">
          {view.cards.map((card) => (
            <li key={card.id} class="change-card">
              <p class="change-meta">
                <span class={`change-kind ${kindClass(card.kind)}`}>{card.kindLabel.toUpperCase()}</span>
                <span>{card.companies}</span>
                <span>{card.age}</span>
              </p>
              <button type="button" class="change-title" onClick={() => onOpenChange(card.id)}>
                {card.title}
              </button>
              <p class="change-path">{card.path}</p>
              <div class="comparison" role="group" aria-label={`${card.before} to ${card.after}`}>
                <div class="glimpse">
                  <span class="glimpse-caption">Before</span>
                  <span class="glimpse-text">{card.before}</span>
                </div>
                <span class="glimpse-arrow" aria-hidden="true">
                  →
                </span>
                <div class="glimpse">
                  <span class="glimpse-caption">After</span>
                  <span class="glimpse-text">{card.after}</span>
                </div>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function Companies({ view }: { view: DashboardView }) {
  const withChanges = view.companies.filter((company) => company.changes > 0).length;
  return (
    <section class="panel dashboard-panel">
      <div class="panel-head">
        <h2>Companies</h2>
        <span>
          {view.companies.length === 0
            ? 'None monitored'
            : `${withChanges} with changes of ${view.monitoredCompanies} monitored`}
        </span>
      </div>
      {view.companies.length === 0 ? (
        <p class="dashboard-empty">No companies are monitored yet.</p>
      ) : (
        <ul class="company-rows">
          {view.companies.map((company) => (
            <li key={company.id} class="company-row">
              <div class="company-names">
                <span class="company-name">{company.name}</span>
                <span class="company-hosts">{company.hosts}</span>
              </div>
              <Sparkline trend={company.trend} kind={company.colorKind} />
              <span class="company-count">{company.changes} in 7 days</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function ChangeTypes({ view }: { view: DashboardView }) {
  const total = view.changeTypes.reduce((sum, type) => sum + type.count, 0);
  return (
    <section class="panel dashboard-panel">
      <h2>Change Types</h2>
      {total === 0 ? <p class="dashboard-empty">{noChanges}</p> : <ChangeTypesChart types={view.changeTypes} />}
    </section>
  );
}

function ActivityTimeline({ view }: { view: DashboardView }) {
  return (
    <section class="panel dashboard-panel">
      <h2>Activity Timeline</h2>
      <DayBars days={view.days} />
      {view.activity.length === 0 ? (
        <p class="dashboard-empty">{noChanges}</p>
      ) : (
        <ul class="activity-list">
          {view.activity.map((entry) => (
            <li key={entry.id} class={kindClass(entry.kind)}>
              <span class="dot" aria-hidden="true" />
              <span class="activity-age">{entry.age}</span>
              <span>{entry.text}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

interface DashboardProps {
  view: DashboardView;
  geographic: LoadState<GeographicQuota>;
  onOpenChange: (id: string) => void;
}

function Dashboard({ view, geographic, onOpenChange }: DashboardProps) {
  return (
    <>
      <div class="metric-cards">
        {view.metrics.map((metric) => (
          <section key={metric.label} class={metric.emphasised ? 'panel metric-card emphasised' : 'panel metric-card'}>
            <h2>{metric.label}</h2>
            <p class="metric-value">{metric.value}</p>
            <p class="metric-delta">
              <span>{metric.delta}</span> {metric.note}
            </p>
          </section>
        ))}
      </div>
      <div class="dashboard-grid">
        <RecentChanges view={view} onOpenChange={onOpenChange} />
        <div class="dashboard-side">
          <Companies view={view} />
          <GeographicSummaryCard state={geographic} />
          <ChangeTypes view={view} />
          <ActivityTimeline view={view} />
        </div>
      </div>
    </>
  );
}

export function DashboardScreen({ onOpenChange, onChoosePlan, onUsage }: DashboardScreenProps) {
  // The remembered dashboard shows at once while a new one loads; a failed refresh keeps it
  // and adds its line, which stays until a load succeeds. Without one (first visit, another
  // organization) the screen starts over.
  const { state, failure, retry } = useLoad(
    'dashboard',
    async (signal) => {
      const view = await loadDashboard(signal);
      markStartup('dashboard view built');
      setDashboardSnapshot(view);
      return view;
    },
    dashboardFailure,
    { cached: () => getDashboardSnapshot() as DashboardView | undefined, errorStays: 'beside-data' },
  );
  // The welcome's and the add-on card's loads go out with the dashboard's, not once it has
  // arrived: their answers then usually come in time for the same frame as the figures.
  const billing = useBillingStatus();
  const geographic = useGeographicStatus();
  useLayoutEffect(() => {
    if (state.status === 'ready') markStartupPainted('dashboard figures painted');
  }, [state.status]);

  if (state.status !== 'ready') {
    return (
      <section class="dashboard-screen">
        <div class="page-head">
          <h1>Dashboard</h1>
        </div>
        {state.status === 'error' ? (
          <LoadErrorState message={state.message} onRetry={retry} />
        ) : (
          <p class="company-state panel" role="status">
            Loading dashboard…
          </p>
        )}
      </section>
    );
  }

  const view = state.data;
  // The welcome and a failed refresh come first: both ask for something before the figures.
  return (
    <section class="dashboard-screen">
      <SubscriptionOnboarding billing={billing} onChoosePlan={onChoosePlan} />
      {failure && (
        <div class="dashboard-refresh-error">
          <p class="company-error" role="alert">
            {failure}
          </p>
          <button type="button" class="quiet-button" onClick={retry}>
            Try again
          </button>
        </div>
      )}
      <div class="page-head">
        <div>
          <h1>Dashboard</h1>
          <p>{view.contextLine}</p>
        </div>
        <div class="page-head-actions">
          <span class="range-label">{view.rangeLabel}</span>
          <button type="button" class="quiet-button" onClick={onUsage}>
            Usage &amp; Limits
          </button>
        </div>
      </div>
      <Dashboard view={view} geographic={geographic} onOpenChange={onOpenChange} />
    </section>
  );
}
