// Moments of a start, for the start-up benchmark. Only a test build of the program gives the page
// a list to write them to (before any page script runs); elsewhere marking does nothing.

declare global {
  interface Window {
    __quorvaneStartupMarks?: [string, number][];
  }
}

function startupMarks(): [string, number][] | undefined {
  return typeof window === 'undefined' ? undefined : window.__quorvaneStartupMarks;
}

export function isMarkingStartup(): boolean {
  return startupMarks() !== undefined;
}

// The step at this moment, in milliseconds since 1970 (the program relates it to its own start);
// a step is kept once, at its first moment.
export function markStartup(step: string): void {
  const marks = startupMarks();
  if (!marks || marks.some(([seen]) => seen === step)) return;
  marks.push([step, performance.timeOrigin + performance.now()]);
}

// The step once the frame now being prepared has been drawn.
export function markStartupPainted(step: string): void {
  if (!isMarkingStartup()) return;
  requestAnimationFrame(() => setTimeout(() => markStartup(step), 0));
}
