// Whole percentages that always add up to 100: each share's floor, then the points still missing
// go to the largest remainders (equal remainders keep their order). Integer arithmetic, so a
// share such as 29 of 100 is not floored to 28 by a rounding error.
export function largestRemainderPercents(counts: number[]): number[] {
  const total = counts.reduce((sum, value) => sum + value, 0);
  if (total <= 0) return counts.map(() => 0);
  const percents = counts.map((value) => Math.floor((value * 100) / total));
  const remainders = counts.map((value, index) => value * 100 - percents[index] * total);
  let shortfall = 100 - percents.reduce((sum, value) => sum + value, 0);
  const order = counts.map((_, index) => index).sort((a, b) => remainders[b] - remainders[a] || a - b);
  for (const index of order) {
    if (shortfall <= 0) break;
    percents[index] += 1;
    shortfall -= 1;
  }
  return percents;
}

export const donutRadius = 36;
export const donutCircumference = 2 * Math.PI * donutRadius;
const donutGap = 4;

export interface DonutArc {
  length: number;
  offset: number;
}

// Each type's arc is its share of the ring less a gap of 4. Small shares would still take their
// gap and push the ring past a full turn, so then every arc and gap is scaled down to fit.
export function donutArcs(counts: number[]): DonutArc[] {
  const total = counts.reduce((sum, value) => sum + value, 0);
  if (total <= 0) return counts.map(() => ({ length: 0, offset: 0 }));
  const lengths = counts.map((value) => Math.max(0, (value / total) * donutCircumference - donutGap));
  const drawn = lengths.reduce((sum, length, index) => sum + length + (counts[index] > 0 ? donutGap : 0), 0);
  const scale = drawn > donutCircumference ? donutCircumference / drawn : 1;
  let offset = 0;
  return counts.map((value, index) => {
    const arc = { length: lengths[index] * scale, offset };
    if (value > 0) offset += (lengths[index] + donutGap) * scale;
    return arc;
  });
}

export const sparklineWidth = 72;
export const sparklineHeight = 22;

// The points of a company's trend line, lowest value at y 20 and highest at y 2; nothing for
// fewer than two values.
export function sparklinePoints(trend: number[]): string | null {
  if (trend.length < 2) return null;
  const min = Math.min(...trend);
  const range = Math.max(...trend) - min || 1;
  const last = trend.length - 1;
  return trend
    .map((value, index) => `${round((index / last) * sparklineWidth)},${round(20 - ((value - min) / range) * 18)}`)
    .join(' ');
}

const round = (value: number) => Math.round(value * 100) / 100;

// Each day's bar height as a percentage of the tallest possible, against the largest day (at
// least 1, so a week of zeros draws stubs rather than dividing by zero).
export function dayBarPercents(counts: number[]): number[] {
  const scale = Math.max(1, ...counts);
  return counts.map((value) => (Math.max(0, value) / scale) * 100);
}
