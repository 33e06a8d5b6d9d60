import { describe, expect, test } from 'vitest';
import { helpSearchText, splitHelpLinks } from './help-links';
import { parseHelpQuery } from './help-query';
import type { HelpArticle, HelpCatalog } from './help-types';
import { searchHelp } from './search-help';

describe('splitHelpLinks', () => {
  test.each([
    ['', [{ kind: 'text', text: '' }]],
    ['No links here.', [{ kind: 'text', text: 'No links here.' }]],
    [
      'See [monitoring intervals](monitoring-intervals) first.',
      [
        { kind: 'text', text: 'See ' },
        { kind: 'link', text: 'monitoring intervals', articleId: 'monitoring-intervals' },
        { kind: 'text', text: ' first.' },
      ],
    ],
    [
      '[a](x)[b](y)',
      [
        { kind: 'link', text: 'a', articleId: 'x' },
        { kind: 'link', text: 'b', articleId: 'y' },
        { kind: 'text', text: '' },
      ],
    ],
    // Not links: empty text or target, a gap between the brackets, an unclosed target.
    ['[](x) [a]() [a] (x) [a](x', [{ kind: 'text', text: '[](x) [a]() [a] (x) [a](x' }]],
    [
      'nested [a [b](c) d',
      [
        { kind: 'text', text: 'nested ' },
        { kind: 'link', text: 'a [b', articleId: 'c' },
        { kind: 'text', text: ' d' },
      ],
    ],
  ])('%j', (text, parts) => {
    expect(splitHelpLinks(text)).toEqual(parts);
  });
});

test('helpSearchText reduces links to their text and keeps sub-headings and list items', () => {
  expect(
    helpSearchText([
      { type: 'h2', text: 'Start' },
      { type: 'p', text: 'Read [the intervals](monitoring-intervals).' },
      { type: 'ol', items: ['One [two](x)', 'three'] },
    ]),
  ).toBe('Start\nRead the intervals.\nOne two\nthree');
});

test.each([
  ['', { q: '', category: '' }],
  ['?q=page+history&category=+reports+', { q: 'page history', category: 'reports' }],
  ['q=%20a%20', { q: ' a ', category: '' }],
  ['?category=', { q: '', category: '' }],
])('parseHelpQuery(%j)', (query, expected) => {
  expect(parseHelpQuery(query)).toEqual(expected);
});

const item = (id: string, title: string, description: string, body: string): HelpArticle => ({
  id,
  categoryId: 'c',
  title,
  description,
  related: [],
  blocks: [{ type: 'p', text: body }],
});

// Scores: 5 per term in the title, 3 in the description, 1 in the body.
const fixture: HelpCatalog = {
  categories: [{ id: 'c', title: 'C', description: '' }],
  articles: [
    item('body-only', 'Zeta', 'Nothing', 'page history in the body'),
    item('title', 'Page History', 'About it', 'text'),
    item('desc', 'Beta', 'The page history', 'page'),
    item('tie-b', 'Bravo page', 'x', 'y'),
    item('tie-a', 'alpha page', 'x', 'y'),
    item('linked', 'Links', 'x', 'see [history of pages](history)'),
  ],
};

describe('searchHelp', () => {
  test.each([
    ['blanks only', '   ', []],
    [
      'every term must occur somewhere; equal scores go by title',
      'page history',
      ['title', 'desc', 'linked', 'body-only'],
    ],
    // "alpha page" sorts before "Bravo page" by the locale, not by character codes.
    ['ties by title in the locale order', 'page', ['tie-a', 'tie-b', 'title', 'desc', 'linked', 'body-only']],
    ['a repeated term counts again', 'history history', ['title', 'desc', 'linked', 'body-only']],
    ['link targets are not searched', 'history)', []],
    ['no match', 'missing', []],
  ])('%s', (_name, query, ids) => {
    expect(searchHelp(fixture, query).map((r) => r.article.id)).toEqual(ids);
  });

  test('a term weighs 5 in the title, 3 in the description and 1 in the body', () => {
    expect(searchHelp(fixture, 'Page  History').map((r) => [r.article.id, r.score])).toEqual([
      ['title', 10],
      ['desc', 7],
      ['linked', 2],
      ['body-only', 2],
    ]);
  });
});
