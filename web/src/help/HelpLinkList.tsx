import type { ComponentChildren } from 'preact';

// A list of links in which the up and down arrows move between the links.
export function HelpLinkList({ children, label }: { children: ComponentChildren; label?: string }) {
  function onKeyDown(event: KeyboardEvent) {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    const list = event.currentTarget as HTMLElement;
    const links = [...list.querySelectorAll('a')];
    const at = links.indexOf(event.target as HTMLAnchorElement);
    if (at < 0) return;
    event.preventDefault();
    links[event.key === 'ArrowDown' ? at + 1 : at - 1]?.focus();
  }
  return (
    <ul class="help-list" aria-label={label} onKeyDown={onKeyDown}>
      {children}
    </ul>
  );
}
