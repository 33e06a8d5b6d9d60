export type HelpBlock =
  | { type: 'p'; text: string }
  | { type: 'h2'; text: string }
  | { type: 'ul'; items: string[] }
  | { type: 'ol'; items: string[] };

export interface HelpCategory {
  id: string;
  title: string;
  description: string;
}

export interface HelpArticle {
  id: string;
  categoryId: string;
  title: string;
  description: string;
  related: string[];
  blocks: HelpBlock[];
}

export interface HelpCatalog {
  categories: HelpCategory[];
  articles: HelpArticle[];
}

// Where the screen gets its catalog from; tests hand in a small one.
export interface HelpCatalogSource {
  load(): HelpCatalog;
}
