import { helpArticlePath, helpPath } from '../links/paths';
import type { HelpArticle, HelpBlock, HelpCatalog } from './help-types';
import { HelpAnchor } from './HelpAnchor';
import { HelpText } from './HelpText';

function Block({ block }: { block: HelpBlock }) {
  switch (block.type) {
    case 'h2':
      return <h2>{block.text}</h2>;
    case 'p':
      return (
        <p>
          <HelpText text={block.text} />
        </p>
      );
    default: {
      const items = block.items.map((item, index) => (
        <li key={index}>
          <HelpText text={item} />
        </li>
      ));
      return block.type === 'ul' ? <ul>{items}</ul> : <ol>{items}</ol>;
    }
  }
}

// `q` is the search the reader came from (trimmed); every way back and onward carries it.
export function HelpArticleView({ catalog, article, q }: { catalog: HelpCatalog; article: HelpArticle; q: string }) {
  const category = catalog.categories.find((c) => c.id === article.categoryId);
  const related = article.related
    .map((id) => catalog.articles.find((a) => a.id === id))
    .filter((a): a is HelpArticle => a !== undefined);
  return (
    <article class="help-article">
      <nav aria-label="Breadcrumb" class="help-breadcrumbs">
        <ol>
          <li>
            <HelpAnchor href={helpPath({ q })}>Help &amp; Support</HelpAnchor>
          </li>
          {category && (
            <li>
              <HelpAnchor href={helpPath({ category: category.id })}>{category.title}</HelpAnchor>
            </li>
          )}
          <li aria-current="page">{article.title}</li>
        </ol>
      </nav>
      {q && (
        <p class="help-back">
          <HelpAnchor href={helpPath({ q })}>Back to results</HelpAnchor>
        </p>
      )}
      <div class="help-body panel">
        {article.blocks.map((block, index) => (
          <Block key={index} block={block} />
        ))}
      </div>
      {related.length > 0 && (
        <section class="help-related" aria-labelledby="help-related-heading">
          <h2 id="help-related-heading">Related</h2>
          <ul>
            {related.map((a) => (
              <li key={a.id}>
                <HelpAnchor href={helpArticlePath(a.id, { q })}>{a.title}</HelpAnchor>
              </li>
            ))}
          </ul>
        </section>
      )}
    </article>
  );
}
