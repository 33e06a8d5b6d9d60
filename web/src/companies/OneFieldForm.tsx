import { useState } from 'preact/hooks';
import { errorText } from '../api/errors';
import { AlertLine } from '../widgets/AlertLine';

export interface OneFieldFormProps {
  label: string;
  initial?: string;
  placeholder?: string;
  maxLength?: number;
  // What the form says when the trimmed field is empty; nothing is sent then.
  required: string;
  submitLabel: string;
  busyLabel: string;
  // What a failure without a message of its own says.
  fallback: string;
  // Sends the trimmed text; the form closes once it succeeds.
  submit: (text: string) => Promise<void>;
  onClose: () => void;
}

// The inline form of one text field that the company screens open for a name or a website.
export function OneFieldForm(props: OneFieldFormProps) {
  const [text, setText] = useState(props.initial ?? '');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async (event: Event) => {
    event.preventDefault();
    const trimmed = text.trim();
    if (trimmed === '') {
      setError(props.required);
      return;
    }
    setError(null);
    setBusy(true);
    try {
      await props.submit(trimmed);
      props.onClose();
    } catch (failure) {
      setError(errorText(failure, props.fallback));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form class="inline-form panel" onSubmit={submit}>
      <label>
        {props.label}
        <input
          type="text"
          maxLength={props.maxLength}
          placeholder={props.placeholder}
          autoComplete="off"
          value={text}
          onInput={(event) => setText(event.currentTarget.value)}
        />
      </label>
      <button type="submit" class="primary-button" disabled={busy}>
        {busy ? props.busyLabel : props.submitLabel}
      </button>
      <button type="button" class="quiet-button" onClick={props.onClose}>
        Cancel
      </button>
      <AlertLine message={error} />
    </form>
  );
}
