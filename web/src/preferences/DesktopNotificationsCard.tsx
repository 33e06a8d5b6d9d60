import { useLayoutEffect, useRef } from 'preact/hooks';
import { getNativeNotificationSettings, setNativeNotifications } from '../api/commands';
import { useAction } from '../loading/use-action';
import { useLoad } from '../loading/use-load';
import { NotificationChoices } from './NotificationChoices';
import {
  deniedStatus,
  desktopStatus,
  noPreferences,
  readNativeSettings,
  type NativeNotificationSettings,
  type NotificationPreferences,
} from './notification-preferences';

const loadFailure = 'Desktop notifications could not be loaded.';

async function loadNativeSettings(): Promise<NativeNotificationSettings> {
  const settings = readNativeSettings(await getNativeNotificationSettings());
  if (!settings) throw new Error(loadFailure);
  return settings;
}

// The desktop's own banners: the choice lives in the native preference file and the permission
// with the system, so both are asked again whenever the window comes back into focus.
export function DesktopNotificationsCard() {
  const settings = useLoad('desktop-notifications', loadNativeSettings, loadFailure);
  // A failed save stays in the status line until the window is focused again.
  const save = useAction(settings);
  const { retry } = settings;
  const loadOnFocusRef = useRef(retry);
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  loadOnFocusRef.current = retry;
  // A layout effect: the listener goes as the card goes, not a frame later.
  useLayoutEffect(() => {
    const onFocus = () => loadOnFocusRef.current();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, []);

  const ready = settings.state.status === 'ready';
  const shown = settings.state.status === 'ready' ? settings.state.data : null;
  const choice = shown ?? noPreferences;

  // Shown at once, and put back when the native side did not take it. Only the choice is set:
  // the permission stays what the last reading brought.
  const choose = (preferences: NotificationPreferences) =>
    settings.setData((current) => ({
      ...current!,
      changes: preferences.changes,
      intelligence: preferences.intelligence,
    }));
  function change(next: NotificationPreferences) {
    if (!shown) return;
    choose(next);
    void save.run(
      true,
      async ({ step }) => {
        const taken = readNativeSettings(await step(setNativeNotifications(next.changes, next.intelligence)));
        if (!taken) throw new Error('unreadable answer');
        settings.setData(taken);
      },
      () => {
        choose(shown);
        return 'Desktop notifications could not be saved.';
      },
    );
  }

  const failure = settings.state.status === 'error' ? settings.state.message : settings.failure;
  const status = save.error ?? failure ?? (shown ? desktopStatus(shown.permission, shown) : '');
  const line = shown?.permission === 'denied' ? deniedStatus : status;
  return (
    <section class="settings-panel panel notification-card">
      <h2>Desktop notifications</h2>
      <p>
        These are separate from email and browser notifications, and they stay off until you turn them on. Quorvane can
        notify you about meaningful website changes and Intelligence findings for the organization this computer is
        signed in to. They are delivered only while Quorvane is running, including after you close the window. Quitting
        Quorvane stops them.
      </p>
      <NotificationChoices
        legend="Desktop notifications"
        disabled={!ready || save.busy}
        choice={choice}
        onChange={change}
      />
      {line && (
        <p class="notification-status" role="status">
          {line}
        </p>
      )}
    </section>
  );
}
