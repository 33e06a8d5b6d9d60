import { useEffect, useState } from 'preact/hooks';
import { track, forgetSentEvent } from '../analytics/track';
import { resetClientState } from '../api/client';
import {
  setAutomaticSignIn,
  setBackgroundRunning,
  signIn,
  signInBrowser,
  signOut,
  switchOrganization,
  type DesktopConfig,
} from '../api/commands';
import { AppRoutes } from '../app/AppRoutes';
import { logoUrl } from '../app/assets';
import { listen } from '../bridge';
import { interceptLinkClick } from '../links/intercept-link-click';
import { normalizeAppPath, sectionPath, settingsTabPath, splitAppPath } from '../links/paths';
import { OrganizationKeyContext, organizationKeyAfterSwitch, signedInKey } from '../loading/organization-key';
import { useAction } from '../loading/use-action';
import { markNotificationRead } from '../notifications/notification-client';
import { DesktopSettings } from './DesktopSettings';
import { parseNotificationOpen, sanitizeNativeError } from './native-text';
import { SignInScreen } from './SignInScreen';

export function NotConfiguredScreen() {
  return (
    <main class="message-screen">
      <span class="logo-crop">
        <img class="logo" src={logoUrl} alt="Quorvane" />
      </span>
      <p>The API address is not configured for this desktop build.</p>
    </main>
  );
}

export function StartFailureScreen({ message }: { message: string }) {
  return (
    <main class="message-screen">
      <span class="logo-crop">
        <img class="logo" src={logoUrl} alt="Quorvane" />
      </span>
      <p role="alert">{message}</p>
    </main>
  );
}

const signInFallback = 'Sign-in could not be completed.';

export function DesktopApp({ config }: { config: DesktopConfig }) {
  const [signedIn, setSignedIn] = useState(config.signedIn);
  const [inAppPath, setInAppPath] = useState('/app');
  const [organizationKey, setOrganizationKey] = useState(signedInKey);
  const action = useAction();
  const { busy } = action;
  const message = action.error ?? action.notice;
  const [automaticSignIn, setAutomaticSignInState] = useState(config.automaticSignIn);
  const [backgroundRunning, setBackgroundRunningState] = useState(config.backgroundRunning);
  const [credentialAccessDenied, setCredentialAccessDenied] = useState(false);

  const navigate = (address: string) => setInAppPath(normalizeAppPath(address));

  // Links of the page: in-app paths move the interface, outside addresses go to the browser.
  useEffect(() => {
    const onClick = (event: MouseEvent) => interceptLinkClick(event, (path) => setInAppPath(normalizeAppPath(path)));
    document.addEventListener('click', onClick);
    return () => document.removeEventListener('click', onClick);
  }, []);

  useEffect(() => {
    if (!signedIn) return;
    let active = true;
    let stop: (() => void) | null = null;
    listen('native-notification-open', (event) => {
      const open = parseNotificationOpen(event.payload);
      if (!open) return;
      setInAppPath(normalizeAppPath(open.href));
      void markNotificationRead(open.notificationId).catch(() => undefined);
    }).then(
      (unlisten) => {
        if (active) stop = unlisten;
        else unlisten();
      },
      () => undefined,
    );
    return () => {
      active = false;
      stop?.();
    };
  }, [signedIn]);

  function signedInNow() {
    resetClientState();
    setCredentialAccessDenied(false);
    setSignedIn(true);
    setInAppPath('/app');
    track('desktop_authenticated', {
      eventId: 'desktop_authenticated',
      action: 'authenticate',
      outcome: 'authenticated',
      platform: 'desktop',
    });
  }

  // Sign-in, switch and sign-out: one at a time, each with the native side's sentence when it fails.
  const signInFailure = (failure: unknown) => sanitizeNativeError(failure, signInFallback);

  const runSignIn = () =>
    void action.run(
      true,
      async ({ step }) => {
        const result = await step(signIn());
        if (result.outcome === 'credential_access_denied') {
          setCredentialAccessDenied(true);
          action.fail(result.message || 'Quorvane could not access the saved sign-in on this computer.');
          return;
        }
        signedInNow();
      },
      signInFailure,
    );

  const runBrowserSignIn = () =>
    void action.run(
      true,
      async ({ step }) => {
        await step(signInBrowser());
        signedInNow();
      },
      signInFailure,
    );

  const runSwitch = () =>
    void action.run(
      true,
      async ({ step, say }) => {
        await step(switchOrganization());
        resetClientState();
        setOrganizationKey(organizationKeyAfterSwitch());
        setInAppPath('/app');
        say('This desktop is now using the organization you selected.');
      },
      (failure) => sanitizeNativeError(failure, 'The organization could not be changed.'),
    );

  const runSignOut = () =>
    void action.run(
      true,
      async ({ step, say }) => {
        const result = await step(signOut());
        resetClientState();
        forgetSentEvent('desktop_authenticated');
        setAutomaticSignInState(false);
        setCredentialAccessDenied(false);
        setSignedIn(false);
        setInAppPath('/app');
        if (result?.revocation === 'unavailable')
          say('This computer is signed out. The sign-in grant could not be revoked.');
      },
      (failure) => {
        setInAppPath(sectionPath('settings'));
        return sanitizeNativeError(failure, 'Sign-out could not be completed.');
      },
    );

  function toggle(
    value: boolean,
    previous: boolean,
    set: (value: boolean) => void,
    save: (value: boolean) => Promise<unknown>,
    fallback: string,
  ) {
    set(value);
    save(value).catch((failure: unknown) => {
      set(previous);
      action.fail(sanitizeNativeError(failure, fallback));
    });
  }

  const onAutomaticSignIn = (enabled: boolean) =>
    toggle(
      enabled,
      automaticSignIn,
      setAutomaticSignInState,
      setAutomaticSignIn,
      'Automatic sign-in could not be saved.',
    );
  const onBackgroundRunning = (enabled: boolean) =>
    toggle(
      enabled,
      backgroundRunning,
      setBackgroundRunningState,
      setBackgroundRunning,
      'Background running could not be saved.',
    );

  if (!config.apiBaseUrl) return <NotConfiguredScreen />;

  if (signedIn) {
    const { path, query } = splitAppPath(inAppPath);
    return (
      <OrganizationKeyContext.Provider value={organizationKey}>
        <AppRoutes
          path={path}
          query={query}
          navigate={navigate}
          accountSlot={
            <button type="button" class="quiet-button" disabled={busy} onClick={runSignOut}>
              Sign out
            </button>
          }
          settingsScreen={(settingsQuery) => (
            <DesktopSettings
              query={settingsQuery}
              busy={busy}
              message={message}
              automaticSignIn={automaticSignIn}
              backgroundRunning={backgroundRunning}
              onAutomaticSignIn={onAutomaticSignIn}
              onBackgroundRunning={onBackgroundRunning}
              onTab={(tab) => navigate(settingsTabPath(tab))}
              onSwitch={runSwitch}
              onSignOut={runSignOut}
            />
          )}
        />
      </OrganizationKeyContext.Provider>
    );
  }

  return (
    <SignInScreen
      logoUrl={logoUrl}
      oauthConfigured={config.oauthConfigured}
      busy={busy}
      message={message}
      automaticSignIn={automaticSignIn}
      credentialAccessDenied={credentialAccessDenied}
      onSignIn={runSignIn}
      onBrowserSignIn={runBrowserSignIn}
      onAutomaticSignIn={onAutomaticSignIn}
    />
  );
}
