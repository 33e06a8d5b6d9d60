import type { Company } from '../companies/company-records';
import type { WatchlistMember } from './watchlist-records';

// Names compare as people read them (case and accents ignored); the id keeps the order stable.
const byName = new Intl.Collator(undefined, { sensitivity: 'base' });

export function compareMembers(a: WatchlistMember, b: WatchlistMember): number {
  return byName.compare(a.name, b.name) || (a.companyId < b.companyId ? -1 : a.companyId > b.companyId ? 1 : 0);
}

// A member added again replaces the earlier one; the list is then in member order.
export function withMember(members: WatchlistMember[], member: WatchlistMember): WatchlistMember[] {
  return [...members.filter((m) => m.companyId !== member.companyId), member].sort(compareMembers);
}

export function availableCompanies(companies: Company[], members: WatchlistMember[]): Company[] {
  const inList = new Set(members.map((m) => m.companyId));
  return companies
    .filter((c) => !inList.has(c.id))
    .sort((a, b) => byName.compare(a.name, b.name) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

export function memberCountText(count: number): string {
  return count === 0 ? 'No companies' : count === 1 ? '1 company' : `${count} companies`;
}
