import { helpSearchText } from './help-links';
import type { HelpArticle, HelpCatalog } from './help-types';

export interface HelpSearchResult {
  article: HelpArticle;
  score: number;
}

// Every term must occur somewhere; a term weighs 5 in the title, 3 in the description and 1 in
// the body, so title matches lead. Equal scores go by title.
export function searchHelp(catalog: HelpCatalog, query: string): HelpSearchResult[] {
  const terms = query
    .toLowerCase()
    .split(/\s+/)
    .filter((term) => term !== '');
  if (terms.length === 0) return [];
  const results: HelpSearchResult[] = [];
  for (const article of catalog.articles) {
    const title = article.title.toLowerCase();
    const description = article.description.toLowerCase();
    const body = helpSearchText(article.blocks).toLowerCase();
    const all = `${title}\n${description}\n${body}`;
    if (!terms.every((term) => all.includes(term))) continue;
    let score = 0;
    for (const term of terms) {
      if (title.includes(term)) score += 5;
      if (description.includes(term)) score += 3;
      if (body.includes(term)) score += 1;
    }
    results.push({ article, score });
  }
  return results.sort((a, b) => b.score - a.score || a.article.title.localeCompare(b.article.title));
}
