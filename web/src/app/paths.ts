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

export const companyPath = (id: string) => `/companies/${id}`;
export const companyChangesPath = (id: string) => `/companies/${id}/changes`;
export const changePath = (id: string) => `/changes/${id}`;
export const watchlistPath = (id: string) => `/watchlists/${id}`;
