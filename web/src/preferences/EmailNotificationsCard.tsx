import { useState } from 'preact/hooks';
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
  const [saved, setSaved] = useState('');
  const [saving, setSaving] = useState(false);
  const ready = preferences.state.status === 'ready';
  const choice = preferences.state.status === 'ready' ? preferences.state.data : noPreferences;
  let status = saved;
  if (preferences.state.status === 'loading') status = 'Loading notification preferences.';
  else if (preferences.state.status === 'error') status = preferences.state.message;

  // Shown at once, and put back when the service did not take it.
  async function change(next: NotificationPreferences) {
    const previous = choice;
    preferences.setData(next);
    setSaving(true);
    const taken = await saveEmailPreferences(next).catch(() => false);
    if (taken) setSaved('Email preferences saved. In-app notifications stay on.');
    else {
      preferences.setData(previous);
      setSaved('Notification preferences could not be saved.');
    }
    setSaving(false);
  }

  return (
    <section class="settings-panel panel notification-card">
      <h2>Email notifications</h2>
      <p>
        Choose what Quorvane emails you. In-app notifications stay on, and email stays off until you turn a choice
        on.
      </p>
      <NotificationChoices
        legend="Email notifications"
        disabled={!ready || saving}
        choice={choice}
        onChange={(next) => void change(next)}
      />
      {status && (
        <p class="notification-status" role="status">
          {status}
        </p>
      )}
    </section>
  );
}
