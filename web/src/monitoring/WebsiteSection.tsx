import type { ComponentChildren } from 'preact';

export interface WebsiteSectionProps {
  host: string;
  expanded: boolean;
  discovering: boolean;
  busy: boolean;
  monitoredCount?: number;
  summary?: string;
  onToggle: () => void;
  onDiscover: () => void;
  body: ComponentChildren;
}

export function WebsiteSection(props: WebsiteSectionProps) {
  return (
    <section class="website-section panel">
      <div class="website-head">
        <button type="button" class="website-toggle" aria-expanded={props.expanded} onClick={props.onToggle}>
          <span aria-hidden="true">{props.expanded ? '▾' : '▸'}</span>
          <strong>{props.host}</strong>
          {props.summary !== undefined && <span class="website-summary">{props.summary}</span>}
        </button>
        <button type="button" class="quiet-button" disabled={props.busy} onClick={props.onDiscover}>
          {props.discovering ? 'Discovering…' : 'Discover Pages'}
        </button>
      </div>
      {props.expanded && <div class="website-body">{props.body}</div>}
    </section>
  );
}
