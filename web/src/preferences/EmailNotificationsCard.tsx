import { useEffect, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import { NotificationChoices } from './NotificationChoices';
import {
  emailLoadFallback,
  loadEmailPreferences,
  noPreferences,
  saveEmailPreferences,
  type NotificationPreferences,
} from './notification-preferences';

export function EmailNotificationsCard() {
  const [choice, setChoice] = useState<NotificationPreferences>(noPreferences);
  const [status, setStatus] = useState('Loading notification preferences.');
  const [ready, setReady] = useState(false);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    const controller = new AbortController();
    loadEmailPreferences(controller.signal).then(
      (loaded) => {
        if (controller.signal.aborted) return;
        setChoice(loaded);
        setStatus('');
        setReady(true);
      },
      (failure) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        setStatus(errorText(failure, emailLoadFallback));
      },
    );
    return () => controller.abort();
  }, []);

  async function change(next: NotificationPreferences) {
    const previous = choice;
    setChoice(next);
    setSaving(true);
    const saved = await saveEmailPreferences(next).catch(() => false);
    if (saved) setStatus('Email preferences saved. In-app notifications stay on.');
    else {
      setChoice(previous);
      setStatus('Notification preferences could not be saved.');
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
