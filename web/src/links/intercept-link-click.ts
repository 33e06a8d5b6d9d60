import { getHostHooks } from '../api/host-hooks';
import { classifyLink } from './classify-link';
import { navigateInApp } from './navigator';

export function interceptLinkClick(event: MouseEvent): void {
  if (event.defaultPrevented || event.button !== 0) return;
  const target = event.target;
  if (!(target instanceof Element)) return;
  const link = target.closest('a[href], area[href]') as HTMLAnchorElement | HTMLAreaElement | null;
  if (!link || !link.href) return;
  const kind = classifyLink(link.href, window.location.href);
  if (kind.kind === 'app') {
    event.preventDefault();
    navigateInApp(kind.path);
  } else if (kind.kind === 'external') {
    event.preventDefault();
    const hooks = getHostHooks();
    // A refused outside link is not shown: the native side already decided.
    void hooks?.openExternal(kind.url).catch(() => undefined);
  }
}
