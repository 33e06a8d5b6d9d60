import { useId, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { ConfirmDialog } from '../widgets/ConfirmDialog';
import { isRetarget } from './monitor-rules';
import type { MonitorAction } from './monitored-page-records';

const dialogTexts: Record<MonitorAction, { title: string; confirm: string; message: string }> = {
  pause: {
    title: 'Pause monitoring',
    confirm: 'Pause',
    message: 'Monitoring stops. Your history remains available, and this page no longer uses a monitoring slot.',
  },
  resume: {
    title: 'Resume monitoring',
    confirm: 'Resume',
    message: 'Monitoring starts again and uses one monitoring slot. Earlier history stays in place.',
  },
  archive: {
    title: 'Archive page',
    confirm: 'Archive',
    message: 'This page will leave your active list. Monitoring stops, but its history remains under Archived.',
  },
  restore: { title: 'Restore page', confirm: 'Restore', message: 'Restoring this page does not restart monitoring.' },
  'correct-url': {
    title: 'Correct URL',
    confirm: 'Correct URL',
    message:
      'This replaces the monitoring target for this workspace. It is available only when the page has no retained observations.',
  },
  replace: {
    title: 'Replace page',
    confirm: 'Replace Page',
    message:
      'The current page is archived with its history. A new monitor is created for the replacement URL if a monitoring slot is available.',
  },
};

export interface MonitorActionDialogProps {
  action: MonitorAction;
  saving: boolean;
  onConfirm: (url: string | undefined) => void;
  onCancel: () => void;
}

export function MonitorActionDialog({ action, saving, onConfirm, onCancel }: MonitorActionDialogProps) {
  const [url, setUrl] = useState('');
  const fieldId = useId();
  const texts = dialogTexts[action];
  const needsUrl = isRetarget(action);
  const trimmed = url.trim();
  const boxRef = useRef<HTMLDivElement>(null);
  // The menu that opened the dialog is gone: focus moves into the dialog in the commit that shows
  // it, so a key pressed as soon as it is on screen lands in it, not on the page.
  useLayoutEffect(() => {
    boxRef.current?.querySelector<HTMLElement>('input, .primary-button')?.focus();
  }, []);
  return (
    <div class="monitor-action-dialog" ref={boxRef}>
      {needsUrl && (
        <div class="replacement-url">
          <label for={fieldId}>Replacement URL</label>
          <input
            id={fieldId}
            type="url"
            placeholder="https://example.com/pricing"
            autoComplete="off"
            value={url}
            onInput={(event) => setUrl((event.currentTarget as HTMLInputElement).value)}
          />
        </div>
      )}
      <ConfirmDialog
        title={texts.title}
        message={texts.message}
        confirmLabel={texts.confirm}
        pending={saving}
        confirmDisabled={needsUrl && trimmed === ''}
        onConfirm={() => onConfirm(needsUrl ? trimmed : undefined)}
        onCancel={onCancel}
      />
    </div>
  );
}
