import { createPortal, type ComponentChildren } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';

// Renders its children at the end of the document body, above the rest of the window.
export function BodyLayer({ children }: { children: ComponentChildren }) {
  const [host] = useState(() => document.createElement('div'));
  useLayoutEffect(() => {
    document.body.appendChild(host);
    return () => host.remove();
  }, [host]);
  return createPortal(children, host);
}
