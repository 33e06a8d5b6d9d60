export interface HelpQuery {
  q: string;
  category: string;
}

// The search text is kept as typed (blanks included); only the category is trimmed.
export function parseHelpQuery(query: string): HelpQuery {
  const params = new URLSearchParams(query.startsWith('?') ? query.slice(1) : query);
  return { q: params.get('q') ?? '', category: (params.get('category') ?? '').trim() };
}
