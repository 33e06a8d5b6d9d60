// Half up, also for the negative half that Math.round would round toward zero.
const roundHalfUp = (value: number) => Math.floor(value + 0.5);

export function relativeAge(text: string, now: number = Date.now()): string {
  const then = Date.parse(text);
  if (Number.isNaN(then)) return 'time unavailable';
  const minutes = Math.max(0, roundHalfUp((now - then) / 60_000));
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes}m ago`;
  const hours = roundHalfUp(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${roundHalfUp(hours / 24)}d ago`;
}
