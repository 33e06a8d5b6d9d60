import { facetSummary } from '../changes/change-text';
import { relativeAge } from '../format/relative-age';
import type { DashboardSnapshot, RecentChange } from './dashboard-records';
import { kindLabel } from './kinds';

export interface Metric {
  label: string;
  value: string;
  delta: string;
  note: string;
  emphasised: boolean;
}

export interface ChangeCard {
  id: string;
  companies: string;
  kind: string;
  kindLabel: string;
  age: string;
  title: string;
  path: string;
  before: string;
  after: string;
}

export interface CompanyRow {
  id: string;
  name: string;
  hosts: string;
  changes: number;
  colorKind: string;
  trend: number[];
}

export interface ChangeTypeEntry {
  kind: string;
  label: string;
  count: number;
}

export interface ActivityEntry {
  id: string;
  age: string;
  kind: string;
  text: string;
}

export interface DayBar {
  date: string;
  label: string;
  count: number;
}

export interface DashboardView {
  rangeLabel: string;
  contextLine: string;
  metrics: Metric[];
  cards: ChangeCard[];
  companies: CompanyRow[];
  monitoredCompanies: number;
  changeTypes: ChangeTypeEntry[];
  activity: ActivityEntry[];
  days: DayBar[];
}

const delta = (count: number) => (count === 0 ? '0' : `+${count}`);

// The recent changes carry their HTTP statuses flat; the facet summary reads them from the two
// captures of a change.
function facetTexts(change: RecentChange): string[] {
  return facetSummary({
    facets: change.facets,
    before: { httpStatus: change.beforeHttpStatus },
    after: { httpStatus: change.afterHttpStatus },
  });
}

function pathOf(address: string): string {
  try {
    const url = new URL(address);
    return url.pathname + url.search;
  } catch {
    return address;
  }
}

function captureTime(text: string): string {
  const time = Date.parse(text);
  if (Number.isNaN(time)) return 'Observation time unavailable';
  return new Date(time).toLocaleString(undefined, {
    month: 'short',
    day: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
  });
}

function beforeAndAfter(change: RecentChange): [string, string] {
  if (change.facets.includes('http_status'))
    return [`HTTP ${change.beforeHttpStatus}`, `HTTP ${change.afterHttpStatus}`];
  if (change.beforeText || change.afterText)
    return [change.beforeText ?? 'Not present', change.afterText ?? 'Not present'];
  if (change.facets.includes('final_url')) return [change.beforeFinalUrl, change.afterFinalUrl];
  return [captureTime(change.beforeCapturedAt), captureTime(change.afterCapturedAt)];
}

// Ages are measured from the moment the service built the reply, never from the user's clock.
function ageAt(createdAt: string, generatedAt: number): string {
  return Number.isNaN(generatedAt) ? 'time unavailable' : relativeAge(createdAt, generatedAt);
}

export function dayLabel(date: string): string {
  const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!parts) return date;
  const [year, month, day] = parts.slice(1).map(Number);
  if (!year || !month || !day) return date;
  // The calendar date in the user's zone: parsing the text itself would read it as UTC midnight,
  // the day before west of Greenwich.
  const local = new Date(year, month - 1, day);
  return local.toLocaleDateString(undefined, { weekday: 'short' });
}

function changeCard(change: RecentChange, generatedAt: number): ChangeCard {
  const [before, after] = beforeAndAfter(change);
  return {
    id: change.id,
    companies: change.companies.length ? change.companies.map((company) => company.name).join(', ') : 'Monitored page',
    kind: change.kind,
    kindLabel: kindLabel(change.kind),
    age: ageAt(change.createdAt, generatedAt),
    title: change.title ?? (facetTexts(change).join(', ') || 'Page changed'),
    path: pathOf(change.canonicalUrl),
    before,
    after,
  };
}

export function buildDashboardView(snapshot: DashboardSnapshot): DashboardView {
  const generatedAt = Date.parse(snapshot.generatedAt);
  const cards = snapshot.recentChanges.map((change) => changeCard(change, generatedAt));
  return {
    rangeLabel: 'Last 7 days',
    contextLine: 'What changed across the companies and pages you monitor.',
    metrics: [
      {
        label: 'Companies monitored',
        value: String(snapshot.companies.monitored),
        delta: delta(snapshot.companies.addedThisWeek),
        note: 'added this week',
        emphasised: false,
      },
      {
        label: 'Pages monitored',
        value: String(snapshot.pages.monitored),
        delta: '—',
        note: 'enabled now',
        emphasised: false,
      },
      {
        label: 'Meaningful changes',
        value: String(snapshot.changes.inWindow),
        delta: delta(snapshot.changes.inLast24Hours),
        note: 'in the last 24 hours',
        emphasised: true,
      },
      {
        label: 'Intelligence events',
        value: String(snapshot.intelligence.inWindow),
        delta: delta(snapshot.intelligence.inLast24Hours),
        note: 'in the last 24 hours',
        emphasised: false,
      },
    ],
    cards,
    companies: snapshot.companyActivity.map((company) => ({
      id: company.id,
      name: company.name,
      hosts: company.hosts.length ? company.hosts.join(', ') : 'No website yet',
      changes: company.changes,
      colorKind: company.latestKind ?? 'none',
      trend: company.trend,
    })),
    monitoredCompanies: snapshot.companies.monitored,
    changeTypes: snapshot.changeTypes.map(({ kind, count }) => ({ kind, label: kindLabel(kind), count })),
    activity: cards.map((card) => ({
      id: card.id,
      age: card.age,
      kind: card.kind,
      text: `${card.companies}: ${card.title}`,
    })),
    days: snapshot.days.map(({ date, count }) => ({ date, label: dayLabel(date), count })),
  };
}
