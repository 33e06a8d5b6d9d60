import { useEffect, useRef } from 'preact/hooks';
import { helpPath } from '../links/paths';
import { builtInHelp } from './help-catalog';
import { parseHelpQuery } from './help-query';
import type { HelpCatalog } from './help-types';
import { HelpAnchor, HelpNavigateContext, type HelpNavigate } from './HelpAnchor';
import { HelpArticleView } from './HelpArticleView';
import { HelpHome } from './HelpHome';
import { HelpSearchBox } from './HelpSearchBox';
import './help.css';

export interface HelpCenterScreenProps {
  articleId?: string;
  search: string;
  onNavigate: HelpNavigate;
  catalog?: HelpCatalog;
}

export function HelpCenterScreen({
  articleId,
  search,
  onNavigate,
  catalog = builtInHelp.load(),
}: HelpCenterScreenProps) {
  const { q, category } = parseHelpQuery(search);
  const headingRef = useRef<HTMLHeadingElement>(null);
  const onArticle = articleId !== undefined && articleId !== '';
  const article = onArticle ? catalog.articles.find((a) => a.id === articleId) : undefined;

  // A newly opened article is read from its heading, for keyboard and screen-reader users alike.
  useEffect(() => {
    if (onArticle) headingRef.current?.focus();
  }, [articleId, onArticle]);

  return (
    <HelpNavigateContext.Provider value={onNavigate}>
      <section class="help-center">
        <div class="page-head">
          <div>
            <h1 ref={headingRef} tabIndex={-1} class="help-heading">
              {article ? article.title : 'Help & Support'}
            </h1>
            <p>{article ? article.description : 'Documentation for the Quorvane workspace you have open.'}</p>
          </div>
        </div>
        <HelpSearchBox q={q} onArticle={onArticle} />
        {!onArticle ? (
          <HelpHome catalog={catalog} q={q} category={category} />
        ) : article ? (
          <HelpArticleView catalog={catalog} article={article} q={q.trim()} />
        ) : (
          <div class="company-state panel">
            <p>This article is not available.</p>
            <HelpAnchor href={helpPath()}>Back to Help &amp; Support</HelpAnchor>
          </div>
        )}
      </section>
    </HelpNavigateContext.Provider>
  );
}
