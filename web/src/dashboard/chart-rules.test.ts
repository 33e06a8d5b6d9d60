import { describe, expect, test } from 'vitest';
import {
  dayBarPercents,
  donutArcs,
  donutCircumference,
  largestRemainderPercents,
  sparklinePoints,
} from './chart-rules';

describe('largestRemainderPercents', () => {
  test.each([
    [
      [1, 1, 1],
      [34, 33, 33],
    ],
    [
      [2, 1],
      [67, 33],
    ],
    [[5], [100]],
    [
      [1, 2, 1],
      [25, 50, 25],
    ],
    // Equal remainders keep their order: the later entries with the same fraction lose out.
    [
      [1, 1, 1, 1, 1, 1],
      [17, 17, 17, 17, 16, 16],
    ],
    [
      [0, 3],
      [0, 100],
    ],
    [
      [29, 71],
      [29, 71],
    ],
    [
      [0, 0],
      [0, 0],
    ],
    [[], []],
  ])('%j gives %j', (counts, percents) => {
    expect(largestRemainderPercents(counts)).toEqual(percents);
  });

  test('always adds up to 100', () => {
    for (const counts of [
      [7, 11, 13],
      [1, 998, 1],
      [3, 3, 3, 3, 3, 3, 3],
      [333, 333, 334],
    ])
      expect(largestRemainderPercents(counts).reduce((a, b) => a + b)).toBe(100);
  });
});

describe('donutArcs', () => {
  // The gaps between drawn arcs, the last one closing the ring back to the top.
  function gaps(counts: number[]): number[] {
    const drawn = donutArcs(counts).filter((_, index) => counts[index] > 0);
    return drawn.map((arc, index) => (drawn[index + 1]?.offset ?? donutCircumference) - (arc.offset + arc.length));
  }

  test('arcs follow one another in list order with a gap of 4, closing the ring', () => {
    const arcs = donutArcs([1, 1]);
    expect(arcs[0]).toEqual({ length: donutCircumference / 2 - 4, offset: 0 });
    expect(arcs[1].offset).toBeCloseTo(donutCircumference / 2);
    for (const gap of gaps([1, 1])) expect(gap).toBeCloseTo(4);
  });

  test('tiny shares and empty types still fit the ring exactly, with equal gaps and no overlap', () => {
    const counts = [200, 1, 0, 1, 1, 1];
    const arcs = donutArcs(counts);
    expect(arcs[2].length).toBe(0);
    const between = gaps(counts);
    expect(between).toHaveLength(5);
    for (const gap of between) {
      expect(gap).toBeGreaterThan(0);
      expect(gap).toBeCloseTo(between[0], 9);
    }
    expect(arcs[0].length).toBeGreaterThan(donutCircumference * 0.9);
  });
});

describe('sparklinePoints', () => {
  test.each([
    [[], null],
    [[4], null],
    [[3, 3, 3], '0,20 36,20 72,20'],
    [[0, 9], '0,20 72,2'],
    [[2, 6, 4], '0,20 36,2 72,11'],
  ])('%j draws %s', (trend, points) => {
    expect(sparklinePoints(trend)).toBe(points);
  });
});

test.each([
  [
    [0, 0, 0],
    [0, 0, 0],
  ],
  [
    [1, 4, 2],
    [25, 100, 50],
  ],
])('day bars %j are %j of the area', (counts, percents) => {
  expect(dayBarPercents(counts)).toEqual(percents);
});
