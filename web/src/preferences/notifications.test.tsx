import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, onTestFinished, test, vi } from 'vitest';
import { installFakeBridge, reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { EmailNotificationsCard } from './EmailNotificationsCard';
import { DesktopNotificationsCard } from './DesktopNotificationsCard';
import { desktopStatus } from './notification-preferences';
import { NotificationsTab } from './NotificationsTab';
import type { ApiRequest, NativeApiResponse } from '../api/host';

const onText = 'Desktop notifications are on for this computer. Quorvane delivers them only while it is running.';
const blockedText =
  "The desktop is blocking notifications for Quorvane. Allow Quorvane in the desktop's notification settings, then turn a choice on again.";

let requests: ApiRequest[];
let answer: (request: ApiRequest) => NativeApiResponse | Promise<NativeApiResponse>;

beforeEach(() => {
  requests = installService([(request) => answer(request)]).requests;
  answer = () => reply(200, { changes: false, intelligence: false });
});
afterEach(cleanup);

const switchNamed = (card: HTMLElement, name: string) => within(card).getByRole('switch', { name });
const card = (heading: string) => screen.getByRole('heading', { name: heading }).closest('section') as HTMLElement;

test('the tab shows the three cards in order', async () => {
  installFakeBridge({
    native_notification_settings: () => ({ changes: false, intelligence: false, permission: 'granted' }),
  });
  render(<NotificationsTab />);
  await screen.findByText('Desktop notifications are off.');
  expect(screen.getAllByRole('heading').map((h) => h.textContent)).toEqual([
    'Email notifications',
    'Browser notifications',
    'Desktop notifications',
  ]);
  expect(screen.getAllByRole('group').map((g) => g.querySelector('legend')?.textContent)).toEqual([
    'Email notifications',
    'Desktop notifications',
  ]);
});

describe('e-mail card', () => {
  test.each([
    ['changes only', { changes: true }, [true, false]],
    ['a text instead of true', { changes: 'true', intelligence: true }, [false, true]],
  ])('a reply with %s', async (_name, body, expected) => {
    answer = () => reply(200, body);
    render(<EmailNotificationsCard />);
    const section = card('Email notifications');
    expect(within(section).getByRole('status')).toHaveTextContent('Loading notification preferences.');
    await waitFor(() => expect(switchNamed(section, 'Meaningful website changes')).toBeEnabled());
    expect(within(section).queryByRole('status')).toBeNull();
    expect(
      ['Meaningful website changes', 'Quorvane Intelligence findings'].map(
        (name) => (switchNamed(section, name) as HTMLInputElement).checked,
      ),
    ).toEqual(expected);
  });

  test.each([
    ['a 500', () => reply(500, { error: 'broken', message: 'Service says no.' })],
    ['a body that is not a record', () => reply(200, '[true]')],
    ['a body that is not JSON', () => reply(200, 'not json')],
  ])('a first load answered with %s keeps the switches disabled', async (_name, failing) => {
    answer = failing;
    render(<EmailNotificationsCard />);
    const section = card('Email notifications');
    await waitFor(() =>
      expect(within(section).getByRole('status')).toHaveTextContent('Notification preferences could not be loaded.'),
    );
    expect(switchNamed(section, 'Meaningful website changes')).toBeDisabled();
  });

  test('a save shows the choice at once, sends the whole choice and rolls back on failure', async () => {
    let release: (reply: NativeApiResponse) => void = () => undefined;
    render(<EmailNotificationsCard />);
    const section = card('Email notifications');
    const changes = switchNamed(section, 'Meaningful website changes') as HTMLInputElement;
    await waitFor(() => expect(changes).toBeEnabled());

    answer = () => new Promise((resolve) => (release = resolve));
    fireEvent.click(changes);
    expect(changes.checked).toBe(true);
    expect(changes).toBeDisabled();
    await waitFor(() => expect(requests.at(-1)?.method).toBe('PUT'));
    const put = requests.at(-1)!;
    expect(JSON.parse(put.body ?? '')).toEqual({ changes: true, intelligence: false });
    expect(put.headers).toContainEqual(['content-type', 'application/json']);
    await act(async () => release(reply(500, { error: 'broken', message: 'Service says no.' })));
    await waitFor(() => expect(changes).toBeEnabled());
    expect(changes.checked).toBe(false);
    expect(within(section).getByRole('status')).toHaveTextContent('Notification preferences could not be saved.');

    answer = () => reply(204);
    fireEvent.click(switchNamed(section, 'Quorvane Intelligence findings'));
    await waitFor(() =>
      expect(within(section).getByRole('status')).toHaveTextContent(
        'Email preferences saved. In-app notifications stay on.',
      ),
    );
    expect((switchNamed(section, 'Quorvane Intelligence findings') as HTMLInputElement).checked).toBe(true);
    expect(JSON.parse(requests.at(-1)?.body ?? '')).toEqual({ changes: false, intelligence: true });
  });
});

describe('desktop card', () => {
  test.each([
    ['denied', { changes: false, intelligence: false }, blockedText],
    ['denied', { changes: true, intelligence: false }, blockedText],
    ['unavailable', { changes: true, intelligence: true }, 'Desktop notifications are part of the desktop app.'],
    ['granted', { changes: false, intelligence: true }, onText],
    ['not_determined', { changes: true, intelligence: false }, onText],
    ['granted', { changes: false, intelligence: false }, 'Desktop notifications are off.'],
  ] as const)('status for %s with %j', (permission, choice, expected) => {
    expect(desktopStatus(permission, choice)).toBe(expected);
  });

  test('follows the permission, and a focus of the window asks again until the card goes', async () => {
    let native = { changes: true, intelligence: false, permission: 'denied' };
    const bridge = installFakeBridge({ native_notification_settings: () => native });
    const added = vi.spyOn(window, 'addEventListener');
    const removed = vi.spyOn(window, 'removeEventListener');
    onTestFinished(() => {
      added.mockRestore();
      removed.mockRestore();
    });
    render(<DesktopNotificationsCard />);
    const section = card('Desktop notifications');
    await waitFor(() => expect(within(section).getByRole('status')).toHaveTextContent(blockedText));
    expect((switchNamed(section, 'Meaningful website changes') as HTMLInputElement).checked).toBe(true);

    native = { changes: true, intelligence: false, permission: 'granted' };
    await act(async () => {
      window.dispatchEvent(new FocusEvent('focus'));
    });
    await waitFor(() => expect(within(section).getByRole('status')).toHaveTextContent(onText));
    expect(bridge.invoke).toHaveBeenCalledTimes(2);

    // Once the card has gone, no listener of it is left on the window.
    const listeners = added.mock.calls.filter(([type]) => type === 'focus').map(([, listener]) => listener);
    expect(listeners).toHaveLength(1);
    cleanup();
    expect(removed).toHaveBeenCalledWith('focus', listeners[0]);
  });

  test('a change saves through the native side; a failure puts the old choice back', async () => {
    let saveAnswer: (args: Record<string, unknown> | undefined) => unknown = (args) => ({
      ...args,
      permission: 'granted',
    });
    const bridge = installFakeBridge({
      native_notification_settings: () => ({ changes: false, intelligence: false, permission: 'not_determined' }),
      set_native_notifications: (args) => saveAnswer(args),
    });
    render(<DesktopNotificationsCard />);
    const section = card('Desktop notifications');
    const intelligence = switchNamed(section, 'Quorvane Intelligence findings') as HTMLInputElement;
    await waitFor(() => expect(intelligence).toBeEnabled());
    expect(within(section).getByRole('status')).toHaveTextContent('Desktop notifications are off.');

    fireEvent.click(intelligence);
    await waitFor(() => expect(within(section).getByRole('status')).toHaveTextContent(onText));
    expect(bridge.invoke).toHaveBeenLastCalledWith('set_native_notifications', { changes: false, intelligence: true });
    expect(intelligence.checked).toBe(true);

    saveAnswer = () => {
      throw 'Desktop notification preferences could not be saved.';
    };
    fireEvent.click(switchNamed(section, 'Meaningful website changes'));
    await waitFor(() =>
      expect(within(section).getByRole('status')).toHaveTextContent('Desktop notifications could not be saved.'),
    );
    expect((switchNamed(section, 'Meaningful website changes') as HTMLInputElement).checked).toBe(false);
    expect(intelligence.checked).toBe(true);
    expect(intelligence).toBeEnabled();
  });

  test('a failed first load leaves the switches disabled until a focus brings an answer', async () => {
    let fail = true;
    installFakeBridge({
      native_notification_settings: () => {
        if (fail) throw 'no answer';
        return { changes: false, intelligence: false, permission: 'unavailable' };
      },
    });
    render(<DesktopNotificationsCard />);
    const section = card('Desktop notifications');
    await waitFor(() =>
      expect(within(section).getByRole('status')).toHaveTextContent('Desktop notifications could not be loaded.'),
    );
    expect(switchNamed(section, 'Meaningful website changes')).toBeDisabled();
    fail = false;
    await act(async () => {
      window.dispatchEvent(new FocusEvent('focus'));
    });
    await waitFor(() =>
      expect(within(section).getByRole('status')).toHaveTextContent(
        'Desktop notifications are part of the desktop app.',
      ),
    );
    expect(switchNamed(section, 'Meaningful website changes')).toBeEnabled();
  });
});
