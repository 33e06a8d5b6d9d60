import { describe, expect, test } from 'vitest';
import { durationText, localRegionName, outcomeLabel, statusLabel } from './check-history-labels';

describe('durationText', () => {
  test.each([
    [999, 'completed', '999 ms'],
    [0, 'completed', '0 ms'],
    [1000, 'completed', '1.0 s'],
    [61234, 'completed', '61.2 s'],
    [1050, 'failed', '1.1 s'],
    [null, 'completed', 'In progress'],
    [5000, 'processing', 'In progress'],
  ])('%s ms while %s reads %s', (ms, status, text) => {
    expect(durationText(ms, status)).toBe(text);
  });
});

describe('labels', () => {
  test.each([
    ['queued', 'Queued'],
    ['skipped', 'Skipped'],
    ['archived', 'archived'],
    ['constructor', 'constructor'],
    ['__proto__', '__proto__'],
  ])('status %s reads %s', (status, label) => expect(statusLabel(status)).toBe(label));

  test.each([
    ['unchanged', 'No change'],
    ['retained', 'Change detected'],
    ['baseline', 'Baseline captured'],
    ['discarded', 'A newer capture was retained'],
    [null, null],
    ['constructor', null],
    ['toString', null],
  ])('outcome %s reads %s', (outcome, label) => expect(outcomeLabel(outcome)).toBe(label));

  test('a region the platform cannot name is shown as its code', () => {
    expect(localRegionName('DE')).toBe('Germany');
    expect(localRegionName('QQ')).toBe('QQ');
    expect(localRegionName('not a code')).toBe('not a code');
  });
});
