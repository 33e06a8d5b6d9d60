// The interface's own paths: what each in-app address shows, and how screens write the addresses
// they link to. Ids go in encoded, so a service's text can never add a segment.
export type Section =
  | 'dashboard'
  | 'companies'
  | 'watchlists'
  | 'changes'
  | 'intelligence'
  | 'reports'
  | 'pages'
  | 'activity'
  | 'settings'
  | 'help';

export interface ParsedPath {
  section: Section;
  companyId?: string;
  companyChanges?: true;
  changeId?: string;
  watchlistId?: string;
  articleId?: string;
}

// A malformed escape is kept as it was typed rather than failing the whole path.
function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

const plainSections: Section[] = ['intelligence', 'reports', 'pages', 'activity', 'settings'];

export function parseAppPath(path: string): ParsedPath {
  const segments = path.split('/').filter((segment) => segment !== '');
  const [first, second, third] = segments;
  switch (first) {
    case 'companies': {
      const parsed: ParsedPath = { section: 'companies' };
      if (second !== undefined) parsed.companyId = decodeSegment(second);
      if (second !== undefined && third === 'changes') parsed.companyChanges = true;
      return parsed;
    }
    case 'changes':
      return second === undefined ? { section: 'changes' } : { section: 'changes', changeId: decodeSegment(second) };
    case 'watchlists':
      return second === undefined
        ? { section: 'watchlists' }
        : { section: 'watchlists', watchlistId: decodeSegment(second) };
    case 'help':
      return second === undefined ? { section: 'help' } : { section: 'help', articleId: decodeSegment(second) };
    default:
      if (first !== undefined && (plainSections as string[]).includes(first)) return { section: first as Section };
      return { section: 'dashboard' };
  }
}

export function sectionPath(section: Section): string {
  return section === 'dashboard' ? '/app' : `/${section}`;
}

const encode = encodeURIComponent;
export const companyPath = (id: string) => `/companies/${encode(id)}`;
export const companyChangesPath = (id: string) => `/companies/${encode(id)}/changes`;
export const changePath = (id: string) => `/changes/${encode(id)}`;
export const watchlistPath = (id: string) => `/watchlists/${encode(id)}`;

export function helpPath({ q = '', category = '' }: { q?: string; category?: string } = {}): string {
  const query = new URLSearchParams();
  if (q.trim() !== '') query.set('q', q);
  if (category !== '') query.set('category', category);
  const text = query.toString();
  return text ? `/help?${text}` : '/help';
}

export function helpArticlePath(articleId: string, { q = '' }: { q?: string } = {}): string {
  const path = `/help/${encodeURIComponent(articleId)}`;
  return q.trim() !== '' ? `${path}?${new URLSearchParams({ q }).toString()}` : path;
}

export type SettingsTab = 'account' | 'organization' | 'billing' | 'usage' | 'notifications';
const settingsTabIds: SettingsTab[] = ['account', 'organization', 'billing', 'usage', 'notifications'];

export function settingsTabFromQuery(query: string): SettingsTab {
  const text = query.startsWith('?') ? query.slice(1) : query;
  const tab = new URLSearchParams(text).get('tab');
  const known = settingsTabIds.find((id) => id === tab);
  if (known) return known;
  return text.includes('plan=') || text.includes('addon=') ? 'billing' : 'account';
}

export function settingsTabPath(tab: SettingsTab): string {
  return `/settings?tab=${tab}`;
}

// Never served by the program, so no real link can share its origin.
const placeholderOrigin = 'https://in-app.quorvane.invalid';

// The path and query of an address inside the interface; anything that leaves it reads as "/app".
export function normalizeAppPath(address: string): string {
  let url: URL;
  try {
    url = new URL(address, placeholderOrigin + '/');
  } catch {
    return '/app';
  }
  if (url.username || url.password || url.origin !== placeholderOrigin) return '/app';
  return url.pathname + url.search;
}

export function splitAppPath(inAppPath: string): { path: string; query: string } {
  const mark = inAppPath.indexOf('?');
  const path = mark < 0 ? inAppPath : inAppPath.slice(0, mark);
  return { path: path || '/app', query: mark < 0 ? '' : inAppPath.slice(mark) };
}
