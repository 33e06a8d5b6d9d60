import type { ComponentChildren } from 'preact';

// A real link with its in-app path: a plain click (the main button without a modifier key) is
// the screen's to handle, any other click is left to the document's link handling.
export function ScreenLink(props: { href: string; onOpen: () => void; class?: string; children: ComponentChildren }) {
  return (
    <a
      class={props.class}
      href={props.href}
      onClick={(event) => {
        if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
        event.preventDefault();
        props.onOpen();
      }}
    >
      {props.children}
    </a>
  );
}
