import { createContext, type ComponentChildren } from 'preact';
import { useContext } from 'preact/hooks';

export type HelpNavigate = (path: string, mode: 'push' | 'replace') => void;

export const HelpNavigateContext = createContext<HelpNavigate>(() => undefined);

// A link of the help center: a real address, and a click that stays inside the help center.
export function HelpAnchor({ href, children }: { href: string; children: ComponentChildren }) {
  const navigate = useContext(HelpNavigateContext);
  return (
    <a
      href={href}
      onClick={(event) => {
        event.preventDefault();
        navigate(href, 'push');
      }}
    >
      {children}
    </a>
  );
}
