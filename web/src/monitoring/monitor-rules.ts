import { ownLabel } from '../format/own-label';
import { pageKindLabels, type MonitorAction, type PageState } from './monitored-page-records';

// Display rules shared by the monitored pages screen and the website panels.

export function pageState(page: { state?: string | null; active?: boolean }): PageState {
  const { state } = page;
  if (state === 'active' || state === 'paused' || state === 'archived') return state;
  return page.active === false ? 'paused' : 'active';
}

export function pageTitle(url: string, kind?: string | null): string {
  const label = kind && kind !== 'other' ? ownLabel(pageKindLabels, kind) : undefined;
  if (label) return label;
  let path: string;
  try {
    path = new URL(url).pathname.replace(/\/+$/, '');
  } catch {
    return url;
  }
  if (path === '') return 'Homepage';
  const segments = path.split('/').filter((segment) => segment !== '');
  let segment: string;
  try {
    segment = decodeURIComponent(segments[segments.length - 1] ?? '');
  } catch {
    return url;
  }
  const words = segment.replace(/[-_]+/g, ' ').trim();
  return words === '' ? 'Homepage' : words.charAt(0).toUpperCase() + words.slice(1);
}

export type Tone = 'active' | 'attention' | 'alert' | 'quiet';
export interface Badge {
  label: string;
  tone: Tone;
}

const archivedBadge: Badge = { label: 'Archived', tone: 'quiet' };
const pausedBadge: Badge = { label: 'Paused', tone: 'quiet' };
const checkingBadge: Badge = { label: 'Checking', tone: 'attention' };
const failedBadge: Badge = { label: 'Check failed', tone: 'alert' };
const skippedBadge: Badge = { label: 'Check skipped', tone: 'attention' };
const activeBadge: Badge = { label: 'Active', tone: 'active' };
const firstCheckBadge: Badge = { label: 'Needs first check', tone: 'attention' };

export function monitorBadge(page: {
  state?: string | null;
  active?: boolean;
  busy: boolean;
  status: string | null;
  hasBaseline: boolean;
}): Badge {
  const state = pageState(page);
  if (state === 'archived') return archivedBadge;
  if (state === 'paused') return pausedBadge;
  if (page.busy || page.status === 'queued' || page.status === 'processing') return checkingBadge;
  if (page.status === 'failed') return failedBadge;
  if (page.status === 'skipped') return skippedBadge;
  return page.hasBaseline ? activeBadge : firstCheckBadge;
}

export function websitePageBadge(
  state: PageState,
  hasBaseline: boolean,
  checking: boolean,
  lastResult: string | null | undefined,
): Badge {
  if (state === 'archived') return archivedBadge;
  if (state === 'paused') return pausedBadge;
  if (checking) return checkingBadge;
  if (lastResult === 'error') return failedBadge;
  return hasBaseline ? activeBadge : firstCheckBadge;
}

export function checkButtonLabel(busy: boolean, failed: boolean): string {
  if (busy) return 'Checking…';
  return failed ? 'Retry' : 'Check now';
}

export interface TimeCell {
  text: string;
  dateTime?: string;
}

let timeFormat: Intl.DateTimeFormat | null = null;

export function timeCell(time: string | null | undefined, emptyLabel: string): TimeCell {
  if (time === null || time === undefined) return { text: emptyLabel };
  const date = new Date(time);
  if (time.trim() === '' || Number.isNaN(date.getTime())) return { text: 'Unavailable' };
  timeFormat ??= new Intl.DateTimeFormat(undefined, {
    month: 'short',
    day: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
  });
  return { text: timeFormat.format(date), dateTime: date.toISOString() };
}

export function matchesSearch(query: string, fields: string[]): boolean {
  const wanted = query.trim().toLowerCase();
  return wanted === '' || fields.join('\n').toLowerCase().includes(wanted);
}

export interface StateCounts {
  active: number;
  paused: number;
  archived: number;
}

export function countByState(pages: readonly { state?: string | null; active?: boolean }[]): StateCounts {
  const counts: StateCounts = { active: 0, paused: 0, archived: 0 };
  for (const page of pages) counts[pageState(page)] += 1;
  return counts;
}

export function stateCountsText(counts: StateCounts): string {
  return `${counts.active} active · ${counts.paused} paused · ${counts.archived} archived`;
}

export function pageCountText(count: number): string {
  return `${count.toLocaleString()} ${count === 1 ? 'page' : 'pages'}`;
}

export function slotOverLimitText(used: unknown, allowance: unknown): string | null {
  if (typeof used !== 'number' || typeof allowance !== 'number') return null;
  if (!Number.isFinite(used) || !Number.isFinite(allowance) || used <= allowance) return null;
  return (
    `This workspace is monitoring ${pageCountText(used)}. The plan allows ${pageCountText(allowance)}. ` +
    `Pause or archive ${pageCountText(used - allowance)} before adding or resuming pages. History stays available.`
  );
}

export const emptyFilterTexts: Record<PageState, string> = {
  active: 'No active pages. Paused and archived pages stay in their own lists.',
  paused: 'No paused pages.',
  archived: 'No archived pages. Archived pages keep their history.',
};

export function stateFilterOptions(counts: StateCounts): { value: PageState; label: string }[] {
  return [
    { value: 'active', label: `Active ${counts.active}` },
    { value: 'paused', label: `Paused ${counts.paused}` },
    { value: 'archived', label: `Archived ${counts.archived}` },
  ];
}

export type MenuItemId = 'history' | 'geographic' | MonitorAction;

export interface MenuItemSpec {
  id: MenuItemId;
  label: string;
  disabled?: boolean;
  hint?: string;
}

export interface MenuInput {
  canManage: boolean;
  state: PageState;
  hasBaseline: boolean;
  companyArchived: boolean;
  geographic: boolean;
  monitoring: boolean;
  historyLabel?: string;
  // A page action is being saved: lifecycle items wait for it.
  saving?: boolean;
}

export function monitorMenuItems(input: MenuInput): MenuItemSpec[] {
  const items: MenuItemSpec[] = [{ id: 'history', label: input.historyLabel ?? 'Capture History' }];
  if (input.geographic)
    items.push({ id: 'geographic', label: input.monitoring ? 'Geographic Capture' : 'Geographic evidence' });
  if (!input.canManage) return items;
  const lifecycle: MenuItemSpec[] = [];
  const { state, hasBaseline } = input;
  if (state === 'active') lifecycle.push({ id: 'pause', label: 'Pause' });
  if (state === 'paused')
    lifecycle.push(
      input.companyArchived
        ? { id: 'resume', label: 'Resume', disabled: true, hint: 'Company is archived' }
        : { id: 'resume', label: 'Resume' },
    );
  if (state !== 'archived') lifecycle.push({ id: 'archive', label: 'Archive' });
  if (state === 'archived') lifecycle.push({ id: 'restore', label: 'Restore' });
  if (!hasBaseline && state !== 'archived') lifecycle.push({ id: 'correct-url', label: 'Correct URL' });
  if (hasBaseline) lifecycle.push({ id: 'replace', label: 'Replace Page' });
  for (const item of lifecycle) items.push(input.saving ? { ...item, disabled: true } : item);
  return items;
}

export const actionNotices: Record<MonitorAction, string> = {
  pause: 'Monitoring paused. History remains available.',
  archive: 'Page archived. History remains under Archived.',
  restore: 'Page restored. Monitoring stays off.',
  resume: 'Monitoring resumed.',
  'correct-url': 'The page URL was updated.',
  replace: 'The page URL was updated.',
};

export const isRetarget = (action: MonitorAction): action is 'correct-url' | 'replace' =>
  action === 'correct-url' || action === 'replace';
