// A poll brings new objects for the same data. Keeping the earlier object when nothing in it
// changed lets memoized rows skip their render entirely.

function sameRecord(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  for (const key of keys) {
    const left = a[key];
    const right = b[key];
    if (left === right) continue;
    if (typeof left === 'object' && left !== null && typeof right === 'object' && right !== null) {
      if (!sameRecord(left as Record<string, unknown>, right as Record<string, unknown>)) return false;
      continue;
    }
    return false;
  }
  return true;
}

// Returns `next` with every item equal to the earlier item of the same key replaced by that
// earlier item, or `previous` itself when the whole list is unchanged.
export function keepEqualItems<T extends object>(previous: readonly T[] | null, next: T[], key: (item: T) => string): T[] {
  if (!previous) return next;
  const earlier = new Map<string, T>();
  for (const item of previous) earlier.set(key(item), item);
  let unchanged = previous.length === next.length;
  const kept = next.map((item, index) => {
    const old = earlier.get(key(item));
    const same = old !== undefined && sameRecord(old as Record<string, unknown>, item as Record<string, unknown>);
    if (!same || previous[index] !== old) unchanged = false;
    return same ? old : item;
  });
  return unchanged ? (previous as T[]) : kept;
}
