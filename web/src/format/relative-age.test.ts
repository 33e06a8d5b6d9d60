import { describe, expect, test } from 'vitest';
import { relativeAge } from './relative-age';

describe('relativeAge', () => {
  const now = Date.parse('2026-03-10T12:00:00Z');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  test.each([
    ['29 s', ago(29_000), 'just now'],
    ['30 s', ago(30_000), '1m ago'],
    ['59 min 29 s', ago(59 * 60_000 + 29_000), '59m ago'],
    ['59 min 40 s', ago(59 * 60_000 + 40_000), '1h ago'],
    ['90 min', ago(90 * 60_000), '2h ago'],
    ['23 h 29 min', ago((23 * 60 + 29) * 60_000), '23h ago'],
    ['36 h', ago(36 * 3_600_000), '2d ago'],
    ['the future', ago(-3_600_000), 'just now'],
    ['garbage', 'yesterday-ish', 'time unavailable'],
    ['empty', '', 'time unavailable'],
  ])('%s', (_name, text, expected) => {
    expect(relativeAge(text, now)).toBe(expected);
  });
});
