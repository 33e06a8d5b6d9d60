import { useEffect, useRef, useState } from 'preact/hooks';
import { getNativeNotificationSettings, setNativeNotifications, type NotificationPermission } from '../api/commands';
import { NotificationChoices } from './NotificationChoices';
import {
  deniedStatus,
  desktopStatus,
  noPreferences,
  readNativeSettings,
  type NotificationPreferences,
} from './notification-preferences';

// The desktop's own banners: the choice lives in the native preference file and the permission
// with the system, so both are asked again whenever the window comes back into focus.
export function MacNotificationsCard() {
  const [choice, setChoice] = useState<NotificationPreferences>(noPreferences);
  const [permission, setPermission] = useState<NotificationPermission>('not_determined');
  const [status, setStatus] = useState('');
  const [ready, setReady] = useState(false);
  const [saving, setSaving] = useState(false);
  const shown = useRef(true);

  useEffect(() => {
    shown.current = true;
    const load = () => {
      getNativeNotificationSettings().then(
        (answer) => {
          if (!shown.current) return;
          const settings = readNativeSettings(answer);
          if (!settings) {
            setStatus('macOS notifications could not be loaded.');
            return;
          }
          setChoice({ changes: settings.changes, intelligence: settings.intelligence });
          setPermission(settings.permission);
          setStatus(desktopStatus(settings.permission, settings));
          setReady(true);
        },
        () => {
          if (shown.current) setStatus('macOS notifications could not be loaded.');
        },
      );
    };
    load();
    window.addEventListener('focus', load);
    return () => {
      shown.current = false;
      window.removeEventListener('focus', load);
    };
  }, []);

  async function change(next: NotificationPreferences) {
    const previous = choice;
    setChoice(next);
    setSaving(true);
    try {
      const settings = readNativeSettings(await setNativeNotifications(next.changes, next.intelligence));
      if (!settings) throw new Error('unreadable answer');
      if (!shown.current) return;
      setChoice({ changes: settings.changes, intelligence: settings.intelligence });
      setPermission(settings.permission);
      setStatus(desktopStatus(settings.permission, next));
    } catch {
      if (!shown.current) return;
      setChoice(previous);
      setStatus('macOS notifications could not be saved.');
    } finally {
      if (shown.current) setSaving(false);
    }
  }

  const line = permission === 'denied' ? deniedStatus : status;
  return (
    <section class="settings-panel panel notification-card">
      <h2>macOS notifications</h2>
      <p>
        These are separate from email and browser notifications, and they stay off until you turn them on. Quorvane
        can notify you about meaningful website changes and Intelligence findings for the organization this Mac is
        signed in to. They are delivered only while Quorvane is running, including after you close the window.
        Quitting Quorvane stops them.
      </p>
      <NotificationChoices
        legend="macOS notifications"
        disabled={!ready || saving}
        choice={choice}
        onChange={(next) => void change(next)}
      />
      {line && (
        <p class="notification-status" role="status">
          {line}
        </p>
      )}
    </section>
  );
}
