import type { ComponentChildren } from 'preact';
import type { Badge, TimeCell } from './monitor-rules';
import { OverflowMenu, type OverflowMenuItem } from './OverflowMenu';

export function MonitorColumns() {
  return (
    <div class="monitor-columns" aria-hidden="true">
      <span>Page</span>
      <span>Company</span>
      <span>Status</span>
      <span>Last checked</span>
      <span>Last change</span>
      <span />
    </div>
  );
}

export interface PrimaryButton {
  label: string;
  disabled: boolean;
  onClick: () => void;
}

export interface MonitorRowProps {
  title: string;
  url: string;
  company: string;
  badge: Badge;
  note?: string;
  lastCheck: TimeCell;
  lastChange: TimeCell;
  historyOpen: boolean;
  onOpenHistory: () => void;
  primary?: PrimaryButton;
  menuItems: OverflowMenuItem[];
}

function Cell({ label, children }: { label: string; children: ComponentChildren }) {
  return (
    <div class="monitor-cell">
      <span class="monitor-cell-label">{label}</span>
      {children}
    </div>
  );
}

function Time({ cell }: { cell: TimeCell }) {
  return cell.dateTime ? <time dateTime={cell.dateTime}>{cell.text}</time> : <span>{cell.text}</span>;
}

export function MonitorRow(props: MonitorRowProps) {
  return (
    <div class="monitor-row">
      <div class="monitor-identity">
        <button type="button" class="monitor-title" aria-expanded={props.historyOpen} onClick={props.onOpenHistory}>
          <strong>{props.title}</strong>
          <span class="monitor-url">{props.url}</span>
        </button>
        {props.note && <p class="monitor-note">{props.note}</p>}
      </div>
      <Cell label="Company">
        <span>{props.company}</span>
      </Cell>
      <Cell label="Status">
        <span class={`monitor-status is-${props.badge.tone}`}>{props.badge.label}</span>
      </Cell>
      <Cell label="Last checked">
        <Time cell={props.lastCheck} />
      </Cell>
      <Cell label="Last change">
        <Time cell={props.lastChange} />
      </Cell>
      <div class="monitor-actions">
        {props.primary && (
          <button type="button" class="quiet-button" disabled={props.primary.disabled} onClick={props.primary.onClick}>
            {props.primary.label}
          </button>
        )}
        <OverflowMenu label={`Actions for ${props.title}`} items={props.menuItems} />
      </div>
    </div>
  );
}

// The area under a row that holds its dialog or an opened panel.
export function MonitorDetail({ children }: { children: ComponentChildren }) {
  return <div class="monitor-detail">{children}</div>;
}
