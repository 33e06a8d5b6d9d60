import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import {
  emailLoadFallback,
  loadEmailPreferences,
  noPreferences,
  saveEmailPreferences,
  type NotificationPreferences,
} from './notification-preferences';
import { NotificationChoices } from './NotificationChoices';

export function EmailNotificationsCard() {
  const preferences = useLoad('email-preferences', loadEmailPreferences, emailLoadFallback);
  // The last save's sentence stays while the next one runs.
  const action = useAction(preferences, { keepsNotice: true });
  const ready = preferences.state.status === 'ready';
  const choice = preferences.state.status === 'ready' ? preferences.state.data : noPreferences;
  let status = action.notice ?? '';
  if (preferences.state.status === 'loading') status = 'Loading notification preferences.';
  else if (preferences.state.status === 'error') status = preferences.state.message;

  // Shown at once, and put back when the service did not take it.
  function change(next: NotificationPreferences) {
    const previous = choice;
    preferences.setData(next);
    void action.run(
      true,
      async ({ step, say }) => {
        if (await step(saveEmailPreferences(next))) say('Email preferences saved. In-app notifications stay on.');
        else {
          preferences.setData(previous);
          say('Notification preferences could not be saved.');
        }
      },
      'Notification preferences could not be saved.',
    );
  }

  return (
    <section class="settings-panel panel notification-card">
      <h2>Email notifications</h2>
      <p>
        Choose what Quorvane emails you. In-app notifications stay on, and email stays off until you turn a choice on.
      </p>
      <NotificationChoices
        legend="Email notifications"
        disabled={!ready || action.busy}
        choice={choice}
        onChange={change}
      />
      {status && (
        <p class="notification-status" role="status">
          {status}
        </p>
      )}
    </section>
  );
}
