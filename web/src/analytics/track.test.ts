import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { resetClientState } from '../api/client';
import { reply } from '../test-support/fake-native';
import { forgetSentEvent, queuedEventCount, track } from './track';
import { changeHost } from '../test-support/test-host';

const sent = () => JSON.parse(sessionStorage.getItem('quorvane.tk.sent') ?? '[]') as string[];

function installTracker() {
  const calls: [string, unknown][] = [];
  window.tallykit = { track: (type, record) => calls.push([type, record]) };
  return calls;
}

beforeEach(() => {
  delete window.tallykit;
  sessionStorage.clear();
  resetClientState();
  changeHost({ apiBase: 'https://api.example.test' });
});
afterEach(() => {
  delete window.tallykit;
  vi.useRealTimers();
});

describe('track', () => {
  test('hands the vendor a record with every key, in order, with defaults', async () => {
    const calls = installTracker();
    changeHost({ token: async () => null });
    changeHost({ send: async () => reply(200, {}, { workspaceId: 'A1B2C3D4-0000-4000-8000-00000000000A' }) });
    const { sendRequest } = await import('../api/send-request');
    await sendRequest('https://api.example.test/v1/x');
    track('change_viewed', { eventId: 'Change_Viewed:ABC', action: 'view_change', outcome: 'viewed' });
    expect(calls).toHaveLength(1);
    const [type, record] = calls[0];
    expect(type).toBe('change_viewed');
    expect(Object.keys(record as object)).toEqual(['workspace_id', 'plan', 'platform', 'action', 'outcome', 'event_id']);
    expect(record).toEqual({
      workspace_id: 'a1b2c3d4-0000-4000-8000-00000000000a',
      plan: null,
      platform: 'desktop',
      action: 'view_change',
      outcome: 'viewed',
      event_id: 'change_viewed:abc',
    });
    changeHost({ send: null });
  });

  test.each([
    ['an explicit null workspace', { workspaceId: null }, { workspace_id: null }],
    ['a workspace that is not UUID text', { workspaceId: 'w1' }, { workspace_id: null }],
    ['a known plan', { plan: 'business' }, { plan: 'business' }],
    ['an unknown plan', { plan: 'enterprise' }, { plan: null }],
    ['an action with a hyphen', { action: 'view-change' }, { action: null }],
    ['an outcome of 41 characters', { outcome: 'a'.repeat(41) }, { outcome: null }],
    ['an outcome of 40 characters', { outcome: 'a'.repeat(40) }, { outcome: 'a'.repeat(40) }],
    ['the web platform', { platform: 'web' }, { platform: 'web' }],
  ])('validation: %s', (_name, details, expected) => {
    const calls = installTracker();
    track('checkout_started', { eventId: 'checkout_started:x', ...details });
    expect(calls[0][1]).toMatchObject(expected);
  });

  test.each([
    ['an id of 81 characters', { eventId: 'e'.repeat(81) }],
    ['an id with a blank', { eventId: 'change viewed' }],
    ['an empty id', { eventId: '' }],
    ['an unknown platform', { eventId: 'x', platform: 'mobile' }],
  ])('drops an event with %s', (_name, details) => {
    const calls = installTracker();
    track('change_viewed', details);
    expect(calls).toEqual([]);
    expect(sent()).toEqual([]);
  });

  test('page views are never reported', () => {
    const calls = installTracker();
    track('pageview', { eventId: 'pageview' });
    expect(calls).toEqual([]);
  });

  test('a repeat is sent once, and again after forgetSentEvent', () => {
    const calls = installTracker();
    const report = () => track('desktop_session_started', { eventId: 'desktop_session_started' });
    report();
    report();
    expect(calls).toHaveLength(1);
    forgetSentEvent('desktop_session_started');
    report();
    expect(calls).toHaveLength(2);
    expect(sent()).toEqual(['desktop_session_started']);
  });

  test('after 200 distinct ids nothing more is reported; a malformed list counts as empty', () => {
    const calls = installTracker();
    sessionStorage.setItem('quorvane.tk.sent', JSON.stringify(Array.from({ length: 200 }, (_, i) => `e${i}`)));
    track('change_viewed', { eventId: 'change_viewed:new' });
    expect(calls).toEqual([]);
    sessionStorage.setItem('quorvane.tk.sent', '{"not":"a list"}');
    track('change_viewed', { eventId: 'change_viewed:new' });
    expect(calls).toHaveLength(1);
    sessionStorage.setItem('quorvane.tk.sent', JSON.stringify([1, 'change_viewed:other', null]));
    track('change_viewed', { eventId: 'change_viewed:other' });
    expect(calls).toHaveLength(1);
  });

  test('storage that fails to store does not stop the event', () => {
    const calls = installTracker();
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    track('change_viewed', { eventId: 'change_viewed:1' });
    setItem.mockRestore();
    expect(calls).toHaveLength(1);
  });

  test('without the vendor script: 100 retries of 50 ms, then the next event flushes both in order', () => {
    vi.useFakeTimers();
    let looks = 0;
    Object.defineProperty(window, 'tallykit', {
      configurable: true,
      get: () => {
        looks += 1;
        return undefined;
      },
    });
    track('change_viewed', { eventId: 'change_viewed:first' });
    expect(looks).toBe(1);
    vi.advanceTimersByTime(49);
    expect(looks).toBe(1);
    vi.advanceTimersByTime(1);
    expect(looks).toBe(2);
    vi.advanceTimersByTime(50 * 99);
    expect(looks).toBe(101);
    vi.advanceTimersByTime(60_000);
    expect(looks).toBe(101);
    expect(queuedEventCount()).toBe(1);
    Object.defineProperty(window, 'tallykit', { configurable: true, writable: true, value: undefined });
    const calls = installTracker();
    track('change_viewed', { eventId: 'change_viewed:second' });
    expect(calls.map(([, record]) => (record as { event_id: string }).event_id)).toEqual([
      'change_viewed:first',
      'change_viewed:second',
    ]);
    expect(queuedEventCount()).toBe(0);
  });

  test('a vendor script that arrives during the retries receives the queued event', () => {
    vi.useFakeTimers();
    track('change_viewed', { eventId: 'change_viewed:late' });
    vi.advanceTimersByTime(200);
    const calls = installTracker();
    vi.advanceTimersByTime(50);
    expect(calls).toHaveLength(1);
    expect(queuedEventCount()).toBe(0);
  });
});
