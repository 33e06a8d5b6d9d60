// The one timer of every polling load: `tick` runs every `every` milliseconds while the page is
// visible; a hidden page asks for nothing. Returns the stop.
export function startTicker(every: number, tick: () => void): () => void {
  const timer = setInterval(() => {
    if (document.visibilityState === 'visible') tick();
  }, every);
  return () => clearInterval(timer);
}
