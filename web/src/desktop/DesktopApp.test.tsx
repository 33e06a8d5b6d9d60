import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import type { DesktopConfig } from '../api/commands';
import { installFakeBridge, reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { DesktopApp } from './DesktopApp';
import { startDesktop } from './start';
import type { ApiRequest } from '../api/host';
import { changeHost } from '../test-support/test-host';

const emptyPage = { notifications: [], unreadCount: 0, limit: 20, offset: 0, hasMore: false };
const config = (overrides: Partial<DesktopConfig> = {}): DesktopConfig => ({
  apiBaseUrl: 'https://api.example.test',
  oauthConfigured: true,
  signedIn: false,
  automaticSignIn: false,
  backgroundRunning: true,
  ...overrides,
});

let requests: ApiRequest[];
beforeEach(() => {
  requests = installService([() => reply(200, emptyPage)]).requests;
});
afterEach(() => {
  cleanup();
  delete window.__QUORVANE__;
  document.body.innerHTML = '';
});

const sentEvents = () => JSON.parse(sessionStorage.getItem('quorvane.tk.sent') ?? '[]') as string[];

describe('start', () => {
  test.each([
    ['a sentence that mentions refresh_token', 'The refresh_token is broken.', 'Quorvane Desktop could not start.'],
    [
      'a plain sentence',
      'The application data folder could not be read.',
      'The application data folder could not be read.',
    ],
  ])('a failed desktop_config with %s', async (_name, sentence, shown) => {
    document.body.innerHTML = '<div id="root"></div>';
    const bridge = installFakeBridge({
      desktop_config: () => {
        throw sentence;
      },
    });
    await startDesktop();
    expect(screen.getByRole('alert')).toHaveTextContent(shown);
    expect(screen.getByRole('img', { name: 'Quorvane' })).toBeInTheDocument();
    expect(bridge.invoke).toHaveBeenCalledTimes(1);
  });

  test('a good start configures the request layer, reports the session and shows sign-in', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    changeHost({ send: null });
    const bridge = installFakeBridge({
      desktop_config: () => config(),
      access_token: () => 'native-token',
      api_request: (args) => {
        requests.push((args as { request: ApiRequest }).request);
        return reply(200, {});
      },
    });
    await startDesktop();
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeInTheDocument();
    expect(sentEvents()).toEqual(['desktop_session_started']);
    expect(document.head.querySelector('link[rel="icon"][type="image/png"]')).not.toBeNull();
    const { apiFetch } = await import('../api/client');
    await apiFetch('/v1/health');
    expect(requests[0].url).toBe('https://api.example.test/v1/health');
    expect(requests[0].headers).toContainEqual(['authorization', 'Bearer native-token']);
    expect(bridge.invoke).toHaveBeenCalledWith('access_token', undefined);
  });
});

describe('sign-in screen', () => {
  test('without an API base only the not-configured text shows', () => {
    installFakeBridge({});
    const { container } = render(<DesktopApp config={config({ apiBaseUrl: null, signedIn: true })} />);
    expect(container).toHaveTextContent(/^The API address is not configured for this desktop build\.$/);
    expect(screen.queryByRole('button')).toBeNull();
  });

  test('without OAuth configuration sign-in is disabled but the checkbox still works', async () => {
    const bridge = installFakeBridge({ set_automatic_sign_in: () => null });
    render(<DesktopApp config={config({ oauthConfigured: false })} />);
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeDisabled();
    expect(screen.getByText('Desktop sign-in is not configured.')).toBeInTheDocument();
    const checkbox = screen.getByRole('checkbox', { name: 'Sign me in automatically when Quorvane starts' });
    expect(checkbox).toBeEnabled();
    fireEvent.click(checkbox);
    await waitFor(() => expect(bridge.invoke).toHaveBeenCalledWith('set_automatic_sign_in', { enabled: true }));
    expect(checkbox).toBeChecked();
    expect(screen.getByText(/it will try to restore your saved session/)).toBeInTheDocument();
  });

  test('credential access denied shows its sentence and the two buttons; the browser then signs in', async () => {
    let finishBrowser: (value: null) => void = () => undefined;
    installFakeBridge({
      sign_in: () => ({ outcome: 'credential_access_denied', message: 'The keyring is locked.' }),
      sign_in_browser: () => new Promise((resolve) => (finishBrowser = resolve)),
    });
    render(<DesktopApp config={config()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(await screen.findByText('The keyring is locked.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Try saved sign-in' })).toBeEnabled();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in with browser' }));
    expect(await screen.findByRole('button', { name: 'Waiting for the browser…' })).toBeDisabled();
    expect(screen.queryByText('The keyring is locked.')).toBeNull();
    await act(async () => finishBrowser(null));
    expect(await screen.findByRole('navigation', { name: 'Primary' })).toBeInTheDocument();
    expect(sentEvents()).toContain('desktop_authenticated');
  });

  test("credential access denied without a sentence of its own shows this computer's", async () => {
    installFakeBridge({ sign_in: () => ({ outcome: 'credential_access_denied', message: '' }) });
    render(<DesktopApp config={config()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(
      await screen.findByText('Quorvane could not access the saved sign-in on this computer.'),
    ).toBeInTheDocument();
  });

  test('a sign-in failure that carries a credential shows the fallback', async () => {
    installFakeBridge({
      sign_in: () => {
        throw 'token endpoint said: invalid client_secret';
      },
    });
    render(<DesktopApp config={config()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(await screen.findByText('Sign-in could not be completed.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeEnabled();
  });
});

describe('signed in', () => {
  async function openSettings(tab: string) {
    fireEvent.click(await screen.findByRole('button', { name: 'Settings' }));
    fireEvent.click(screen.getByRole('button', { name: tab }));
  }

  test('a failed sign-out stays signed in at /settings with the message', async () => {
    installFakeBridge({
      sign_out: () => {
        throw 'The saved sign-in could not be deleted.';
      },
    });
    render(<DesktopApp config={config({ signedIn: true })} />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    expect(await screen.findByText('The saved sign-in could not be deleted.')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Settings' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Settings' })).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('button', { name: 'My Account' })).toHaveAttribute('aria-current', 'page');
  });

  test('a sign-out whose revocation was unavailable says so on the sign-in screen', async () => {
    installFakeBridge({
      sign_out: () => ({ revocation: 'unavailable' }),
      sign_in: () => ({ outcome: 'restored', message: null }),
    });
    sessionStorage.setItem('quorvane.tk.sent', JSON.stringify(['desktop_authenticated']));
    render(<DesktopApp config={config({ signedIn: true, automaticSignIn: true })} />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    expect(
      await screen.findByText('This computer is signed out. The sign-in grant could not be revoked.'),
    ).toBeInTheDocument();
    expect(screen.getByRole('checkbox')).not.toBeChecked();
    expect(sentEvents()).not.toContain('desktop_authenticated');
  });

  test('a switch of organization shows its message and reloads screens without remounting the frame', async () => {
    installFakeBridge({ switch_organization: () => null });
    render(<DesktopApp config={config({ signedIn: true })} />);
    const frame = document.querySelector('.app-frame');
    const dashboardLoads = () => requests.filter((request) => request.url.includes('/v1/dashboard')).length;
    await waitFor(() => expect(dashboardLoads()).toBe(1));
    await openSettings('Organization');
    fireEvent.click(screen.getByRole('button', { name: 'Switch organization' }));
    await waitFor(() => expect(screen.getByRole('heading', { name: 'Dashboard' })).toBeInTheDocument());
    expect(document.querySelector('.app-frame')).toBe(frame);
    await waitFor(() => expect(dashboardLoads()).toBe(2));
    fireEvent.click(screen.getByRole('button', { name: 'Settings' }));
    expect(screen.getByText('This desktop is now using the organization you selected.')).toBeInTheDocument();
  });

  test.each([
    [
      'background running',
      'switch',
      'Keep Quorvane running in the background',
      'set_background_running',
      'Background running could not be saved.',
      true,
    ],
    [
      'automatic sign-in',
      'checkbox',
      'Sign me in automatically when Quorvane starts',
      'set_automatic_sign_in',
      'Automatic sign-in could not be saved.',
      false,
    ],
  ] as const)(
    'a failed %s toggle rolls back and shows the fallback',
    async (_name, role, label, command, fallback, initial) => {
      let fail: (sentence: string) => void = () => undefined;
      installFakeBridge({ [command]: () => new Promise((_resolve, reject) => (fail = reject)) });
      render(<DesktopApp config={config({ signedIn: true, backgroundRunning: true, automaticSignIn: false })} />);
      await openSettings('My Account');
      const control = screen.getByRole(role, { name: label });
      expect((control as HTMLInputElement).checked).toBe(initial);
      fireEvent.click(control);
      expect((control as HTMLInputElement).checked).toBe(!initial);
      await act(async () => fail('Bearer abc leaked'));
      await waitFor(() => expect((control as HTMLInputElement).checked).toBe(initial));
      expect(screen.getByText(fallback)).toBeInTheDocument();
    },
  );

  test('native-notification-open opens the change and marks it read, only while signed in', async () => {
    const bridge = installFakeBridge({ sign_out: () => ({ revocation: 'revoked' }) });
    render(<DesktopApp config={config({ signedIn: true })} />);
    await waitFor(() => expect(bridge.listenerCount('native-notification-open')).toBe(1));
    const change = '3f1c2a9e-6b1d-47e3-a8c5-f9027d6e1b3a';
    act(() =>
      bridge.emit('native-notification-open', {
        href: `/changes/${change}`,
        notificationId: '9A1C2A9E-6B1D-47E3-A8C5-F9027D6E1B3A',
      }),
    );
    expect(await screen.findByRole('heading', { name: 'Change', level: 1 })).toBeInTheDocument();
    await waitFor(() =>
      expect(requests.map((r) => `${r.method} ${r.url}`)).toEqual(
        expect.arrayContaining([
          `GET https://api.example.test/v1/changes/${change}`,
          'POST https://api.example.test/v1/notifications/9a1c2a9e-6b1d-47e3-a8c5-f9027d6e1b3a/read',
        ]),
      ),
    );
    act(() => bridge.emit('native-notification-open', { href: `/changes/${change}?x=1`, notificationId: change }));
    expect(requests.filter((r) => r.method === 'POST')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    await screen.findByRole('button', { name: 'Sign in' });
    await waitFor(() => expect(bridge.listenerCount('native-notification-open')).toBe(0));
  });

  test('a listen that completes after sign-out is undone at once', async () => {
    let finishListen: (unlisten: () => Promise<unknown>) => void = () => undefined;
    let undone = 0;
    const bridge = installFakeBridge({ sign_out: () => ({ revocation: 'revoked' }) });
    window.__QUORVANE__ = {
      invoke: bridge.invoke,
      listen: () => new Promise((resolve) => (finishListen = resolve)),
    };
    render(<DesktopApp config={config({ signedIn: true })} />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    await screen.findByRole('button', { name: 'Sign in' });
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
      finishListen(async () => (undone += 1));
    });
    await waitFor(() => expect(undone).toBe(1));
  });
});
