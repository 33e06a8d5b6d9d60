import { currentHost } from '../api/host';
import { classifyLink } from './classify-link';

// A click on a link of the page: an in-app path goes to `navigate`, an outside address to the
// default browser through the host; anything else is left to the document.
export function interceptLinkClick(event: MouseEvent, navigate: (path: string) => void): void {
  if (event.defaultPrevented || event.button !== 0) return;
  const target = event.target;
  if (!(target instanceof Element)) return;
  const link = target.closest('a[href], area[href]') as HTMLAnchorElement | HTMLAreaElement | null;
  if (!link || !link.href) return;
  const kind = classifyLink(link.href, window.location.href);
  if (kind.kind === 'app') {
    event.preventDefault();
    navigate(kind.path);
  } else if (kind.kind === 'external') {
    event.preventDefault();
    // A refused outside link is not shown: the native side already decided.
    void currentHost()
      .openExternal(kind.url)
      .catch(() => undefined);
  }
}
