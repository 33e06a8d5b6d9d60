import { helpArticlePath, helpPath } from '../links/paths';
import type { HelpArticle, HelpCatalog, HelpCategory } from './help-types';
import { HelpAnchor } from './HelpAnchor';
import { HelpLinkList } from './HelpLinkList';
import { helpResultsId } from './HelpSearchBox';
import { searchHelp } from './search-help';

function HelpArticleItem({ article, q, kicker }: { article: HelpArticle; q?: string; kicker?: string }) {
  return (
    <li>
      <HelpAnchor href={helpArticlePath(article.id, { q })}>
        <span class="help-item-title">{article.title}</span>
        <span class="help-item-line">
          {kicker && <span class="help-kicker">{kicker}</span>}
          {article.description}
        </span>
      </HelpAnchor>
    </li>
  );
}

function CategorySection({ category, articles }: { category: HelpCategory; articles: HelpArticle[] }) {
  return (
    <section class="help-category panel">
      <h2>{category.title}</h2>
      <p>{category.description}</p>
      <HelpLinkList>
        {articles
          .filter((article) => article.categoryId === category.id)
          .map((article) => (
            <HelpArticleItem key={article.id} article={article} />
          ))}
      </HelpLinkList>
    </section>
  );
}

export function HelpHome({ catalog, q, category }: { catalog: HelpCatalog; q: string; category: string }) {
  const titleOf = (id: string) => catalog.categories.find((c) => c.id === id)?.title;
  let content;
  if (q.trim() !== '') {
    const results = searchHelp(catalog, q);
    content = (
      <>
        <p class="help-count" role="status">
          {results.length === 0
            ? 'No articles match that search.'
            : `${results.length} ${results.length === 1 ? 'article' : 'articles'}`}
        </p>
        {results.length > 0 && (
          <HelpLinkList>
            {results.map(({ article }) => (
              <HelpArticleItem key={article.id} article={article} q={q} kicker={titleOf(article.categoryId)} />
            ))}
          </HelpLinkList>
        )}
      </>
    );
  } else {
    const chosen = catalog.categories.find((c) => c.id === category);
    content = chosen ? (
      <>
        <p class="help-all-topics">
          <HelpAnchor href={helpPath()}>All topics</HelpAnchor>
        </p>
        <CategorySection category={chosen} articles={catalog.articles} />
      </>
    ) : (
      catalog.categories.map((c) => <CategorySection key={c.id} category={c} articles={catalog.articles} />)
    );
  }
  return (
    <section id={helpResultsId} class="help-home" aria-label="Help articles">
      {content}
    </section>
  );
}
