import { ownLabel } from '../format/own-label';
import type { DiscoveredPage } from './website-records';

// Rules of a website panel: the discovered-pages selection and pager, the remembered expanded
// state of each panel, and the last change of a website page.

export interface PageSelection {
  selected: string[];
  page: number;
}

export const emptySelection: PageSelection = { selected: [], page: 1 };

export function availablePages(pages: readonly DiscoveredPage[]): DiscoveredPage[] {
  return pages.filter((page) => !page.monitored);
}

// The ticked addresses that can still be monitored, in the order they were ticked, each once.
export function effectiveSelection(selected: readonly string[], available: readonly DiscoveredPage[]): string[] {
  const open = new Set(available.map((page) => page.url));
  const result: string[] = [];
  for (const address of selected) {
    if (open.has(address)) {
      result.push(address);
      open.delete(address);
    }
  }
  return result;
}

export function toggleAddress(selected: readonly string[], address: string, ticked: boolean): string[] {
  if (ticked) return selected.includes(address) ? [...selected] : [...selected, address];
  return selected.filter((entry) => entry !== address);
}

export function pageCount(availableCount: number, size: number): number {
  return availableCount === 0 ? 1 : Math.ceil(availableCount / size);
}

export function clampPage(requested: number, count: number): number {
  if (!Number.isFinite(requested) || requested < 1) return 1;
  return Math.min(Math.trunc(requested), count);
}

export function pageSlice<T>(items: readonly T[], requested: number, size: number): T[] {
  const page = clampPage(requested, pageCount(items.length, size));
  return items.slice((page - 1) * size, (page - 1) * size + size);
}

export function lastRetainedChange(page: Pick<DiscoveredPage, 'baseline' | 'latest'>): string | null {
  const { baseline, latest } = page;
  return baseline && latest && baseline.observationId !== latest.observationId ? latest.retainedAt : null;
}

const sectionsKey = 'quorvane.website-sections';

function storage(): Storage | null {
  try {
    return window.sessionStorage ?? null;
  } catch {
    return null;
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function storedSections(store: Storage): Record<string, unknown> {
  try {
    const parsed: unknown = JSON.parse(store.getItem(sectionsKey) ?? '');
    return isObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

// Every panel starts expanded until the user collapses it; anything unreadable counts as expanded.
export function readExpanded(companyId: string, host: string): boolean {
  const store = storage();
  if (!store) return true;
  const company = storedSections(store)[companyId];
  const value = isObject(company) ? company[host] : undefined;
  return typeof value === 'boolean' ? value : true;
}

export function writeExpanded(companyId: string, host: string, expanded: boolean): void {
  const store = storage();
  if (!store) return;
  try {
    const sections = storedSections(store);
    const company = sections[companyId];
    sections[companyId] = { ...(isObject(company) ? company : {}), [host]: expanded };
    store.setItem(sectionsKey, JSON.stringify(sections));
  } catch {
    // Not remembered; the panel still toggles.
  }
}

export const discoveredListId = (companyId: string, host: string) => `discovered-pages:${companyId}:${host}`;

export const kindLabel = (kind: string, labels: Record<string, string>) =>
  (kind !== 'other' && ownLabel(labels, kind)) || 'Other';
