import type { ComponentChildren } from 'preact';
import { helpArticlePath } from '../links/paths';

export function HelpLink({ articleId, children }: { articleId: string; children: ComponentChildren }) {
  return (
    <a class="help-link" href={helpArticlePath(articleId)}>
      {children}
    </a>
  );
}
