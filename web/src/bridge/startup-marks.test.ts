import { afterEach, expect, test } from 'vitest';
import { isMarkingStartup, markStartup } from './startup-marks';

afterEach(() => {
  delete window.__quorvaneStartupMarks;
});

test('marks nothing unless the program gave the page a list, and each step once at its first moment', () => {
  markStartup('page script started');
  expect(isMarkingStartup()).toBe(false);
  expect(window.__quorvaneStartupMarks).toBeUndefined();

  window.__quorvaneStartupMarks = [];
  const before = performance.timeOrigin + performance.now();
  markStartup('desktop_config sent');
  markStartup('desktop_config answered');
  markStartup('desktop_config sent');
  const marks = window.__quorvaneStartupMarks;
  expect(marks.map(([step]) => step)).toEqual(['desktop_config sent', 'desktop_config answered']);
  expect(marks[0][1]).toBeGreaterThanOrEqual(before);
  expect(marks[1][1]).toBeGreaterThanOrEqual(marks[0][1]);
});
