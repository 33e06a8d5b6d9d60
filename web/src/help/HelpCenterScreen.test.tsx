import { cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { parseAppPath } from '../links/paths';
import type { HelpCatalog } from './help-types';
import { HelpCenterScreen } from './HelpCenterScreen';

const catalog: HelpCatalog = {
  categories: [
    { id: 'start', title: 'Start', description: 'First steps.' },
    { id: 'lists', title: 'Lists', description: 'Grouping things.' },
  ],
  articles: [
    {
      id: 'welcome',
      categoryId: 'start',
      title: 'Welcome',
      description: 'What this is.',
      related: ['gone', 'groups'],
      blocks: [
        { type: 'h2', text: 'Overview' },
        { type: 'p', text: 'Read about [grouping pages](groups) next.' },
        { type: 'ul', items: ['one page', 'two'] },
      ],
    },
    {
      id: 'pages',
      categoryId: 'start',
      title: 'Pages',
      description: 'Page basics.',
      related: [],
      blocks: [{ type: 'ol', items: ['a'] }],
    },
    {
      id: 'groups',
      categoryId: 'lists',
      title: 'Groups',
      description: 'Group pages.',
      related: ['welcome'],
      blocks: [{ type: 'p', text: 'x' }],
    },
  ],
};

let navigations: [string, string][];

// Holds the in-app path the way the desktop root does.
function Harness({ start }: { start: string }) {
  const [at, setAt] = useState(start);
  const mark = at.indexOf('?');
  const path = mark < 0 ? at : at.slice(0, mark);
  const parsed = parseAppPath(path);
  return (
    <>
      <output data-testid="path">{at}</output>
      <HelpCenterScreen
        articleId={parsed.articleId}
        search={mark < 0 ? '' : at.slice(mark)}
        catalog={catalog}
        onNavigate={(next, mode) => {
          navigations.push([next, mode]);
          setAt(next);
        }}
      />
    </>
  );
}

const currentPath = () => screen.getByTestId('path').textContent;
const field = () => screen.getByRole('searchbox', { name: 'Search help' }) as HTMLInputElement;
const results = () => document.getElementById('help-results') as HTMLElement;

beforeEach(() => {
  navigations = [];
});
afterEach(cleanup);

describe('home', () => {
  test.each([
    ['/help', ['Start', 'Lists'], false],
    ['/help?category=lists', ['Lists'], true],
    ['/help?category=unknown', ['Start', 'Lists'], false],
  ])('%s shows its categories', (start, headings, allTopics) => {
    render(<Harness start={start} />);
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Help & Support');
    expect(
      within(results())
        .getAllByRole('heading')
        .map((h) => h.textContent),
    ).toEqual(headings);
    expect(within(results()).queryByRole('link', { name: 'All topics' }) !== null).toBe(allTopics);
  });

  test('typing searches in place, drops the category and keeps the results reachable by keyboard', () => {
    render(<Harness start="/help?category=lists" />);
    fireEvent.input(field(), { target: { value: 'page' } });
    expect(navigations).toEqual([['/help?q=page', 'replace']]);
    expect(within(results()).getByRole('status')).toHaveTextContent('3 articles');
    const links = within(results()).getAllByRole('link');
    expect(links.map((l) => l.getAttribute('href'))).toEqual([
      '/help/pages?q=page',
      '/help/groups?q=page',
      '/help/welcome?q=page',
    ]);
    expect(links[0]).toHaveTextContent('StartPage basics.');

    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(document.activeElement).toBe(links[0]);
    fireEvent.keyDown(links[0], { key: 'ArrowUp' });
    expect(document.activeElement).toBe(links[0]);
    fireEvent.keyDown(links[0], { key: 'ArrowDown' });
    fireEvent.keyDown(links[1], { key: 'ArrowDown' });
    fireEvent.keyDown(links[2], { key: 'ArrowDown' });
    expect(document.activeElement).toBe(links[2]);

    fireEvent.input(field(), { target: { value: 'zzz' } });
    expect(within(results()).getByRole('status')).toHaveTextContent('No articles match that search.');
    fireEvent.input(field(), { target: { value: 'groups' } });
    expect(within(results()).getByRole('status')).toHaveTextContent(/^1 article$/);

    fireEvent.keyDown(field(), { key: 'Escape' });
    expect(navigations.at(-1)).toEqual(['/help', 'replace']);
    expect(field().value).toBe('');
  });

  test('blanks typed into an empty field vanish; blanks after text stay', () => {
    render(<Harness start="/help" />);
    fireEvent.input(field(), { target: { value: '  ' } });
    expect(currentPath()).toBe('/help');
    expect(field().value).toBe('');
    fireEvent.input(field(), { target: { value: 'page ' } });
    expect(currentPath()).toBe('/help?q=page+');
    expect(field().value).toBe('page ');
  });
});

describe('article', () => {
  test('breadcrumbs, back to results and related links carry the search; the heading takes the focus', () => {
    render(<Harness start="/help/welcome?q=%20page%20" />);
    const heading = screen.getByRole('heading', { level: 1 });
    expect(heading).toHaveTextContent('Welcome');
    expect(document.activeElement).toBe(heading);
    expect(screen.getByText('What this is.')).toBeInTheDocument();

    const crumbs = screen.getByRole('navigation', { name: 'Breadcrumb' });
    expect(
      within(crumbs)
        .getAllByRole('link')
        .map((l) => [l.textContent, l.getAttribute('href')]),
    ).toEqual([
      ['Help & Support', '/help?q=page'],
      ['Start', '/help?category=start'],
    ]);
    expect(within(crumbs).getByText('Welcome')).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('link', { name: 'Back to results' })).toHaveAttribute('href', '/help?q=page');
    // A link inside the text never carries the search; related ids that name nothing are skipped.
    expect(screen.getByRole('link', { name: 'grouping pages' })).toHaveAttribute('href', '/help/groups');
    const related = screen.getByRole('region', { name: 'Related' });
    expect(
      within(related)
        .getAllByRole('link')
        .map((l) => l.getAttribute('href')),
    ).toEqual(['/help/groups?q=page']);
    expect(screen.getByRole('heading', { name: 'Overview' })).toBeInTheDocument();
    expect(screen.getByText('one page').closest('ul')).toBeInTheDocument();

    heading.blur();
    fireEvent.click(within(related).getByRole('link', { name: 'Groups' }));
    expect(navigations.at(-1)).toEqual(['/help/groups?q=page', 'push']);
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Groups');
    expect(document.activeElement).toBe(screen.getByRole('heading', { level: 1 }));

    fireEvent.click(screen.getByRole('link', { name: 'Back to results' }));
    expect(currentPath()).toBe('/help?q=page');
    expect(field().value).toBe('page');
  });

  test('the field keeps its own text until submitted; Escape returns to the home', () => {
    render(<Harness start="/help/pages" />);
    expect(screen.queryByRole('link', { name: 'Back to results' })).toBeNull();
    expect(screen.getByRole('navigation', { name: 'Breadcrumb' }).querySelector('a')).toHaveAttribute('href', '/help');
    fireEvent.input(field(), { target: { value: 'groups' } });
    expect(navigations).toEqual([]);
    expect(field().value).toBe('groups');
    fireEvent.submit(field().form!);
    expect(navigations).toEqual([['/help?q=groups', 'push']]);

    cleanup();
    navigations = [];
    render(<Harness start="/help/pages" />);
    fireEvent.keyDown(field(), { key: 'Escape' });
    expect(navigations).toEqual([['/help', 'push']]);
  });

  test('an unknown article says so and leads back', () => {
    render(<Harness start="/help/nothing-here" />);
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Help & Support');
    expect(screen.getByText('This article is not available.')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Back to Help & Support' })).toHaveAttribute('href', '/help');
  });
});
