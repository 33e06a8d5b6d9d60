import { useId } from 'preact/hooks';
import type { NotificationPreferences } from './notification-preferences';

const rows: [keyof NotificationPreferences, string][] = [
  ['changes', 'Meaningful website changes'],
  ['intelligence', 'Quorvane Intelligence findings'],
];

export function NotificationChoices(props: {
  legend: string;
  disabled: boolean;
  choice: NotificationPreferences;
  onChange: (choice: NotificationPreferences) => void;
}) {
  const id = useId();
  return (
    <fieldset class="notification-choices" disabled={props.disabled}>
      <legend class="visually-hidden">{props.legend}</legend>
      {rows.map(([key, label]) => (
        <label key={key} for={`${id}-${key}`} class="preference-row">
          <span>{label}</span>
          <input
            id={`${id}-${key}`}
            class="switch"
            type="checkbox"
            role="switch"
            checked={props.choice[key]}
            disabled={props.disabled}
            onChange={(event) =>
              props.onChange({ ...props.choice, [key]: (event.currentTarget as HTMLInputElement).checked })
            }
          />
        </label>
      ))}
    </fieldset>
  );
}
