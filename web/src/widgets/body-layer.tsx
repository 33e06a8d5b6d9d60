import { createPortal, type ComponentChildren } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';

// Renders its children at the end of the document body, above the rest of the window. The host is
// in the document from the first render: the children's own layout effects run before this
// component's, and what they do there (taking focus) needs it attached.
export function BodyLayer({ children }: { children: ComponentChildren }) {
  const [host] = useState(() => document.body.appendChild(document.createElement('div')));
  useLayoutEffect(() => () => host.remove(), [host]);
  return createPortal(children, host);
}
