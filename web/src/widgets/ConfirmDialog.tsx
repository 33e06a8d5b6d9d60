import { useId } from 'preact/hooks';

export interface ConfirmDialogProps {
  title: string;
  message: string;
  confirmLabel: string;
  pending: boolean;
  confirmDisabled?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog(props: ConfirmDialogProps) {
  const titleId = useId();
  return (
    <div class="confirm-dialog panel" role="dialog" aria-labelledby={titleId}>
      <strong id={titleId}>{props.title}</strong>
      <p>{props.message}</p>
      <div class="confirm-dialog-actions">
        <button
          type="button"
          class="primary-button"
          disabled={props.pending || props.confirmDisabled === true}
          onClick={props.onConfirm}
        >
          {props.pending ? 'Saving…' : props.confirmLabel}
        </button>
        <button type="button" class="quiet-button" disabled={props.pending} onClick={props.onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
