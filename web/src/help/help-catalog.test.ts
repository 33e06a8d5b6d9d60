import { expect, test } from 'vitest';
import { helpCatalog } from './help-catalog';
import { splitHelpLinks } from './help-links';

// The catalog's fixed shape: id, category, related ids and the kinds of its blocks.
const shape = `
what-quorvane-does getting-started observation-and-change,understanding-the-dashboard,what-intelligence-analyzes p.p.p
organizations-and-workspaces getting-started plans-and-trials,signing-in-on-mac,authentication-problems p.p.p.p
adding-companies-and-pages getting-started how-monitoring-works,what-watchlists-are,monitoring-and-capture-allowances h2.ol.h2.ol.p.p
understanding-the-dashboard getting-started detected-changes,what-intelligence-analyzes,report-metrics p.ul.p.p
how-monitoring-works monitoring monitoring-intervals,check-now,observation-and-change p.p.p.p
monitoring-intervals monitoring check-now,plans-and-trials,monitoring-and-capture-allowances p.p.p
check-now monitoring how-monitoring-works,failed-checks,monitoring-and-capture-allowances p.ul.p
pausing-and-archiving monitoring monitoring-history,monitoring-paused,adding-companies-and-pages p.ul.p.p
monitoring-history monitoring historical-evidence,retention,failed-checks p.ul.p
failed-checks monitoring checks-failing,check-now,monitoring-history p.p.p
what-watchlists-are watchlists watchlists-and-companies,creating-watchlists,pages-and-watchlists p.p
watchlists-and-companies watchlists what-watchlists-are,adding-companies-and-pages,pages-and-watchlists p.p.p
creating-watchlists watchlists what-watchlists-are,watchlists-and-companies ol.p
pages-and-watchlists watchlists adding-companies-and-pages,what-watchlists-are,how-monitoring-works p.p
detected-changes changes observation-and-change,comparing-versions,what-intelligence-analyzes p.p.p
observation-and-change changes what-quorvane-does,historical-evidence,observed-and-interpreted p.p.p
historical-evidence changes comparing-versions,retention,monitoring-history p.p.p
comparing-versions changes detected-changes,historical-evidence,observation-and-change p.p.p
what-intelligence-analyzes intelligence observed-and-interpreted,intelligence-limits,detected-changes p.p.p
observed-and-interpreted intelligence what-intelligence-analyzes,significance-and-confidence,observation-and-change p.p.p
significance-and-confidence intelligence intelligence-limits,observed-and-interpreted p.p.p
intelligence-limits intelligence observed-and-interpreted,significance-and-confidence,intelligence-allowances p.p.p
intelligence-allowances intelligence monitoring-and-capture-allowances,plans-and-trials,intelligence-limits p.p.p
what-geographic-capture-does geographic regions-and-capture,geographic-comparisons,geographic-allowances p.p.p
regions-and-capture geographic what-geographic-capture-does,geographic-issues,geographic-allowances p.p.p
geographic-comparisons geographic comparing-versions,what-geographic-capture-does,historical-evidence p.p.p
geographic-allowances geographic geographic-addons,monitoring-and-capture-allowances,what-geographic-capture-does p.p.p
report-ranges reports executive-summaries,report-metrics,understanding-the-dashboard p.p.p
executive-summaries reports report-metrics,csv-and-pdf,report-ranges p.p.p
csv-and-pdf reports executive-summaries,report-ranges,report-metrics p.p.p
report-metrics reports executive-summaries,monitoring-history,detected-changes ul.p
plans-and-trials billing monitoring-and-capture-allowances,enterprise,organizations-and-workspaces p.p.p
monitoring-and-capture-allowances billing plans-and-trials,intelligence-allowances,geographic-allowances p.p.p
retention billing historical-evidence,monitoring-history,plans-and-trials p.p.p
geographic-addons billing geographic-allowances,what-geographic-capture-does,plans-and-trials p.p.p
enterprise billing plans-and-trials,monitoring-and-capture-allowances,organizations-and-workspaces p.p.p
installing-macos desktop signing-in-on-mac,updating-macos ol.p
signing-in-on-mac desktop automatic-sign-in,organizations-and-workspaces,authentication-problems p.p.p
automatic-sign-in desktop signing-in-on-mac,authentication-problems p.p.p
updating-macos desktop installing-macos,signing-in-on-mac p.p.p
checks-failing troubleshooting failed-checks,check-now,monitoring-paused ol.p
missing-changes troubleshooting observation-and-change,monitoring-intervals,how-monitoring-works ul.p
monitoring-paused troubleshooting pausing-and-archiving,plans-and-trials,monitoring-and-capture-allowances p.p.p
geographic-issues troubleshooting regions-and-capture,geographic-allowances,geographic-addons ul.p
authentication-problems troubleshooting organizations-and-workspaces,automatic-sign-in,signing-in-on-mac p.p.p`
  .trim()
  .split('\n')
  .map((line) => {
    const [id, categoryId, related, blocks] = line.split(' ');
    return { id, categoryId, related: related.split(','), blocks: blocks.split('.') };
  });

test('categories and articles have their fixed ids, order, categories, related ids and block kinds', () => {
  expect(helpCatalog.categories.map((c) => c.id)).toEqual([
    'getting-started',
    'monitoring',
    'watchlists',
    'changes',
    'intelligence',
    'geographic',
    'reports',
    'billing',
    'desktop',
    'troubleshooting',
  ]);
  expect(
    helpCatalog.articles.map((a) => ({
      id: a.id,
      categoryId: a.categoryId,
      related: a.related,
      blocks: a.blocks.map((b) => b.type),
    })),
  ).toEqual(shape);
});

test('ids are unique, and every related id and every link names an article of the catalog', () => {
  const ids = new Set(helpCatalog.articles.map((a) => a.id));
  expect(ids.size).toBe(helpCatalog.articles.length);
  for (const article of helpCatalog.articles) {
    for (const id of article.related) expect(ids, `${article.id} relates to ${id}`).toContain(id);
    for (const block of article.blocks) {
      const texts = 'items' in block ? block.items : [block.text];
      for (const text of texts)
        for (const part of splitHelpLinks(text))
          if (part.kind === 'link') expect(ids, `${article.id} links to ${part.articleId}`).toContain(part.articleId);
    }
  }
});

test('links sit in paragraphs only: ten links in nine articles', () => {
  const linksOf = (texts: string[]) => texts.flatMap((t) => splitHelpLinks(t)).filter((p) => p.kind === 'link').length;
  const perArticle = helpCatalog.articles.map((a) => ({
    id: a.id,
    inParagraphs: linksOf(a.blocks.flatMap((b) => (b.type === 'p' ? [b.text] : []))),
    elsewhere: linksOf(a.blocks.flatMap((b) => ('items' in b ? b.items : b.type === 'h2' ? [b.text] : []))),
  }));
  expect(perArticle.filter((a) => a.elsewhere > 0)).toEqual([]);
  expect(perArticle.filter((a) => a.inParagraphs > 0)).toHaveLength(9);
  expect(perArticle.reduce((sum, a) => sum + a.inParagraphs, 0)).toBe(10);
});

test('every article has a title, a one-sentence description and no empty block', () => {
  for (const article of helpCatalog.articles) {
    expect(article.title, article.id).not.toBe('');
    expect(article.description, article.id).toMatch(/^[^.]+[.]$/);
    for (const block of article.blocks) {
      if ('items' in block) {
        expect(block.items.length, article.id).toBeGreaterThan(0);
        for (const item of block.items) expect(item.trim(), article.id).not.toBe('');
      } else expect(block.text.trim(), article.id).not.toBe('');
    }
  }
});
