import { useContext, useEffect, useState } from 'preact/hooks';
import { helpPath } from '../links/paths';
import { HelpNavigateContext } from './HelpAnchor';

export const helpResultsId = 'help-results';

// On the home the field follows the path (each edit replaces the search); on an article it keeps
// its own text until submitted, so reading an article is not interrupted by typing.
export function HelpSearchBox({ q, onArticle }: { q: string; onArticle: boolean }) {
  const navigate = useContext(HelpNavigateContext);
  const [text, setText] = useState(q);
  useEffect(() => setText(q), [q]);
  const shown = onArticle ? text : q;

  function onKeyDown(event: KeyboardEvent) {
    if (event.key === 'Escape') {
      event.preventDefault();
      navigate(helpPath({ q: '' }), onArticle ? 'push' : 'replace');
    } else if (event.key === 'ArrowDown') {
      const first = document.getElementById(helpResultsId)?.querySelector('a');
      if (first) {
        event.preventDefault();
        first.focus();
      }
    }
  }

  return (
    <form
      role="search"
      class="help-search"
      onSubmit={(event) => {
        event.preventDefault();
        if (onArticle) navigate(helpPath({ q: text }), 'push');
      }}
    >
      <label for="help-search-field">Search help</label>
      <input
        id="help-search-field"
        type="search"
        placeholder="Search articles"
        autocomplete="off"
        aria-controls={helpResultsId}
        value={shown}
        onKeyDown={onKeyDown}
        onInput={(event) => {
          const field = event.currentTarget as HTMLInputElement;
          if (onArticle) {
            setText(field.value);
            return;
          }
          const next = field.value;
          navigate(helpPath({ q: next }), 'replace');
          // Blanks alone make no search: the field goes back to the path's (empty) text at once.
          if (next.trim() === '') field.value = '';
        }}
      />
    </form>
  );
}
