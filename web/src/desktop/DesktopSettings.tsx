import type { ComponentChildren } from 'preact';
import { useId } from 'preact/hooks';
import { BillingSettings } from '../billing/BillingSettings';
import { UsagePanel } from '../billing/UsagePanel';
import { settingsTabFromQuery, type SettingsTab } from '../links/paths';
import { NotificationsTab } from '../preferences/NotificationsTab';

const settingsTabs: [SettingsTab, string][] = [
  ['account', 'My Account'],
  ['organization', 'Organization'],
  ['billing', 'Billing & Subscription'],
  ['usage', 'Usage & Limits'],
  ['notifications', 'Notifications'],
];

export function AutomaticSignInCheckbox(props: {
  enabled: boolean;
  disabled: boolean;
  onChange: (enabled: boolean) => void;
}) {
  const id = useId();
  return (
    <div class="automatic-sign-in">
      <label for={id} class="checkbox-row">
        <input
          id={id}
          type="checkbox"
          checked={props.enabled}
          disabled={props.disabled}
          onChange={(event) => props.onChange((event.currentTarget as HTMLInputElement).checked)}
        />
        <span>Sign me in automatically when Quorvane starts</span>
      </label>
      {props.enabled && (
        <p class="checkbox-note">
          When Quorvane starts, it will try to restore your saved session. The keyring may ask you to authorize access
          to your saved credentials.
        </p>
      )}
    </div>
  );
}

export function BackgroundRunningCard(props: {
  enabled: boolean;
  disabled: boolean;
  onChange: (enabled: boolean) => void;
}) {
  const id = useId();
  return (
    <section class="settings-panel panel background-card">
      <h2>Desktop</h2>
      <p>
        Closing the window hides Quorvane and leaves it running. A menu bar icon stays available so you can open it
        again. Desktop notifications arrive only while Quorvane is running, including after the window is closed. Quit
        from the menu bar, or press Ctrl+Q, to stop Quorvane completely. Quorvane does not open when this computer
        starts.
      </p>
      <label for={id} class="switch-row">
        <span>Keep Quorvane running in the background</span>
        <input
          id={id}
          class="switch"
          type="checkbox"
          role="switch"
          checked={props.enabled}
          disabled={props.disabled}
          onChange={(event) => props.onChange((event.currentTarget as HTMLInputElement).checked)}
        />
      </label>
    </section>
  );
}

export interface SettingsScreenProps {
  description: string;
  tab: SettingsTab;
  onTab: (tab: SettingsTab) => void;
  message: string | null;
  content: ComponentChildren;
}

export function SettingsScreen({ description, tab, onTab, message, content }: SettingsScreenProps) {
  return (
    <section class="settings-screen">
      <div class="page-head">
        <div>
          <h1>Settings</h1>
          <p>{description}</p>
        </div>
      </div>
      <div class="settings-tabs" role="group" aria-label="Settings sections">
        {settingsTabs.map(([id, label]) => (
          <button
            key={id}
            type="button"
            class={id === tab ? 'settings-tab current' : 'settings-tab'}
            aria-current={id === tab ? 'page' : undefined}
            onClick={() => onTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      {message && (
        <p class="settings-message" role="status">
          {message}
        </p>
      )}
      <div class="settings-content">{content}</div>
    </section>
  );
}

export interface DesktopSettingsProps {
  query: string;
  busy: boolean;
  message: string | null;
  automaticSignIn: boolean;
  backgroundRunning: boolean;
  onAutomaticSignIn: (enabled: boolean) => void;
  onBackgroundRunning: (enabled: boolean) => void;
  onTab: (tab: SettingsTab) => void;
  onSwitch: () => void;
  onSignOut: () => void;
}

export function DesktopSettings(props: DesktopSettingsProps) {
  const tab = settingsTabFromQuery(props.query);
  let content: ComponentChildren;
  switch (tab) {
    case 'account':
      content = (
        <>
          <section class="settings-panel panel">
            <h2>My Account</h2>
            <p>This computer keeps its own sign-in. Profile changes stay on the Quorvane website.</p>
            <AutomaticSignInCheckbox
              enabled={props.automaticSignIn}
              disabled={props.busy}
              onChange={props.onAutomaticSignIn}
            />
            <button type="button" class="quiet-button" disabled={props.busy} onClick={props.onSignOut}>
              Sign out
            </button>
          </section>
          <BackgroundRunningCard
            enabled={props.backgroundRunning}
            disabled={props.busy}
            onChange={props.onBackgroundRunning}
          />
        </>
      );
      break;
    case 'organization':
      content = (
        <section class="settings-panel panel">
          <h2>Organization</h2>
          <p>
            Switching organizations changes workspace data and billing for this desktop. The choice happens in your
            browser.
          </p>
          <div class="settings-actions">
            <button type="button" class="primary-button" disabled={props.busy} onClick={props.onSwitch}>
              {props.busy ? 'Waiting for the browser…' : 'Switch organization'}
            </button>
            <button type="button" class="quiet-button" disabled={props.busy} onClick={props.onSignOut}>
              Sign out
            </button>
          </div>
        </section>
      );
      break;
    case 'billing':
      content = <BillingSettings />;
      break;
    case 'usage':
      content = <UsagePanel />;
      break;
    case 'notifications':
      content = <NotificationsTab />;
      break;
  }
  return (
    <SettingsScreen
      description="Choose the organization this desktop should open, decide whether it keeps running after you close the window, manage billing, or choose notifications."
      tab={tab}
      onTab={props.onTab}
      message={props.message}
      content={content}
    />
  );
}
