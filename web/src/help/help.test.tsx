import { fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, expect, test, vi } from 'vitest';
import { interceptLinkClick } from '../links/intercept-link-click';
import { helpArticlePath, helpPath } from '../links/paths';
import { HelpLink } from './HelpLink';

test.each([
  [{}, '/help'],
  [{ q: '   ', category: '' }, '/help'],
  [{ q: ' price & plans ', category: 'billing' }, '/help?q=+price+%26+plans+&category=billing'],
  [{ category: 'getting started' }, '/help?category=getting+started'],
  [{ q: 'a/b?' }, '/help?q=a%2Fb%3F'],
])('helpPath(%j)', (input, expected) => {
  expect(helpPath(input)).toBe(expected);
});

test.each([
  ['what-watchlists-are', undefined, '/help/what-watchlists-are'],
  ['a b/c?', undefined, '/help/a%20b%2Fc%3F'],
  ['x', { q: ' ' }, '/help/x'],
  ['x', { q: 'one two' }, '/help/x?q=one+two'],
])('helpArticlePath(%s, %j)', (id, options, expected) => {
  expect(helpArticlePath(id, options)).toBe(expected);
});

const navigate = vi.fn();
const onClick = (event: MouseEvent) => interceptLinkClick(event, navigate);
afterEach(() => document.removeEventListener('click', onClick));

test('a click on a help link moves the interface to the article', () => {
  document.addEventListener('click', onClick);
  render(<HelpLink articleId="what-watchlists-are">About watchlists</HelpLink>);
  const link = screen.getByRole('link', { name: 'About watchlists' });
  expect(link).toHaveClass('help-link');
  fireEvent.click(link);
  expect(navigate).toHaveBeenCalledWith('/help/what-watchlists-are');
});
