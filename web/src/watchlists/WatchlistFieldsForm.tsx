import { useId } from 'preact/hooks';
import { AlertLine } from '../widgets/AlertLine';
import type { WatchlistFields } from './watchlist-records';

export const nameRequired = 'Enter a watchlist name.';

// The name and description of a watchlist, shared by the creation and edit forms.
export function WatchlistFieldsForm(props: {
  fields: WatchlistFields;
  onFields: (fields: WatchlistFields) => void;
  submitLabel: string;
  busyLabel: string;
  busy: boolean;
  error: string;
  onSubmit: () => void;
  onCancel: () => void;
}) {
  const id = useId();
  const { fields, onFields } = props;
  return (
    <form
      class="watchlist-form panel"
      onSubmit={(event) => {
        event.preventDefault();
        if (!props.busy) props.onSubmit();
      }}
    >
      <label for={`${id}-name`}>Name</label>
      <input
        id={`${id}-name`}
        type="text"
        maxLength={120}
        autocomplete="off"
        value={fields.name}
        onInput={(event) => onFields({ ...fields, name: (event.currentTarget as HTMLInputElement).value })}
      />
      <label for={`${id}-description`}>Description</label>
      <textarea
        id={`${id}-description`}
        rows={3}
        maxLength={500}
        placeholder="Optional"
        value={fields.description}
        onInput={(event) => onFields({ ...fields, description: (event.currentTarget as HTMLTextAreaElement).value })}
      />
      <div class="watchlist-form-actions">
        <button type="submit" class="primary-button" disabled={props.busy}>
          {props.busy ? props.busyLabel : props.submitLabel}
        </button>
        <button type="button" class="quiet-button" onClick={props.onCancel}>
          Cancel
        </button>
      </div>
      <AlertLine message={props.error} />
    </form>
  );
}
