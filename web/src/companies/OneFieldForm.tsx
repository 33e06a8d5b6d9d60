import { useState } from 'preact/hooks';
import { useAction } from '../loading/use-action';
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
  const action = useAction();

  const submit = (event: Event) => {
    event.preventDefault();
    const trimmed = text.trim();
    if (trimmed === '') {
      action.fail(props.required);
      return;
    }
    void action.run(
      true,
      async ({ step }) => {
        await step(props.submit(trimmed));
        props.onClose();
      },
      props.fallback,
    );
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
      <button type="submit" class="primary-button" disabled={action.busy}>
        {action.busy ? props.busyLabel : props.submitLabel}
      </button>
      <button type="button" class="quiet-button" onClick={props.onClose}>
        Cancel
      </button>
      <AlertLine message={action.error} />
    </form>
  );
}
