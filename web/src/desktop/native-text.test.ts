import { describe, expect, test } from 'vitest';
import { parseNotificationOpen, sanitizeNativeError } from './native-text';

describe('sanitizeNativeError', () => {
  test.each([
    ['a plain sentence', 'The saved sign-in could not be read.', 'The saved sign-in could not be read.'],
    ['a blank text', '  \n', 'Fallback.'],
    ['an Error object', new Error('The saved sign-in could not be read.'), 'Fallback.'],
    ['undefined', undefined, 'Fallback.'],
    ['"Bearer" in any case', 'Header BEARER abc was refused', 'Fallback.'],
    ['access_token', 'no access_token in reply', 'Fallback.'],
    ['refresh_token', 'The refresh_token was rejected.', 'Fallback.'],
    ['client_secret', 'Client_Secret missing', 'Fallback.'],
    ['an authorization code', 'The Authorization Code expired.', 'Fallback.'],
    ['code=', 'callback?code=abc', 'Fallback.'],
    ['a live secret key prefix', 'key sk_live_123 refused', 'Fallback.'],
    ['a test publishable key prefix', 'PK_TEST_abc', 'Fallback.'],
    ['a word that merely contains "code"', 'The code of conduct page moved.', 'The code of conduct page moved.'],
  ])('%s', (_name, failure, expected) => {
    expect(sanitizeNativeError(failure, 'Fallback.')).toBe(expected);
  });
});

describe('parseNotificationOpen', () => {
  const change = '3f1c2a9e-6b1d-47e3-a8c5-f9027d6e1b3a';
  const note = '9A1C2A9E-6B1D-47E3-A8C5-F9027D6E1B3A';
  test.each([
    [
      'a valid payload, upper-case id lowered',
      { href: `/changes/${change}`, notificationId: note },
      { href: `/changes/${change}`, notificationId: note.toLowerCase() },
    ],
    [
      'an upper-case change id stays as given',
      { href: `/changes/${change.toUpperCase()}`, notificationId: note },
      { href: `/changes/${change.toUpperCase()}`, notificationId: note.toLowerCase() },
    ],
    ['an href with a query', { href: `/changes/${change}?x=1`, notificationId: note }, null],
    ['an href to another screen', { href: `/companies/${change}`, notificationId: note }, null],
    ['a change id that is not UUID text', { href: '/changes/abc', notificationId: note }, null],
    [
      'a notification id of the wrong version',
      { href: `/changes/${change}`, notificationId: '9a1c2a9e-6b1d-97e3-a8c5-f9027d6e1b3a' },
      null,
    ],
    ['a missing notification id', { href: `/changes/${change}` }, null],
    ['not an object', 'nonsense', null],
    ['null', null, null],
  ])('%s', (_name, payload, expected) => {
    expect(parseNotificationOpen(payload)).toEqual(expected);
  });
});
