import { useLayoutEffect } from 'preact/hooks';
import { Tagline } from '../app/AppFrame';
import { markStartupPainted } from '../bridge/startup-marks';
import { AutomaticSignInCheckbox } from './DesktopSettings';

export interface SignInScreenProps {
  logoUrl: string;
  oauthConfigured: boolean;
  busy: boolean;
  message: string | null;
  automaticSignIn: boolean;
  credentialAccessDenied: boolean;
  onSignIn: () => void;
  onBrowserSignIn: () => void;
  onAutomaticSignIn: (enabled: boolean) => void;
}

export function SignInScreen(props: SignInScreenProps) {
  useLayoutEffect(() => markStartupPainted('sign-in screen painted'), []);
  const disabled = props.busy || !props.oauthConfigured;
  return (
    <main class="sign-in-screen">
      <div class="sign-in-card">
        <span class="logo-crop">
          <img class="logo" src={props.logoUrl} alt="Quorvane" />
        </span>
        <Tagline />
        {props.credentialAccessDenied ? (
          <div class="sign-in-actions">
            <button type="button" class="primary-button" disabled={disabled} onClick={props.onBrowserSignIn}>
              {props.busy ? 'Waiting for the browser…' : 'Sign in with browser'}
            </button>
            <button type="button" class="quiet-button" disabled={disabled} onClick={props.onSignIn}>
              Try saved sign-in
            </button>
          </div>
        ) : (
          <div class="sign-in-actions">
            <button type="button" class="primary-button" disabled={disabled} onClick={props.onSignIn}>
              {props.busy ? 'Signing in…' : 'Sign in'}
            </button>
          </div>
        )}
        {!props.oauthConfigured && <p class="sign-in-note">Desktop sign-in is not configured.</p>}
        {props.message && (
          <p class="sign-in-message" role="status">
            {props.message}
          </p>
        )}
        <AutomaticSignInCheckbox
          enabled={props.automaticSignIn}
          disabled={props.busy}
          onChange={props.onAutomaticSignIn}
        />
      </div>
    </main>
  );
}
