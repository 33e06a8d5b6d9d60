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

// Returns `next` with every row equal to the earlier row of the same key replaced by that earlier
// row, or `previous` itself when the whole list is unchanged.
export function keepEqualRows<T extends object>(
  previous: readonly T[] | null | undefined,
  next: T[],
  key: (row: T) => string,
): T[] {
  if (!previous) return next;
  const earlier = new Map<string, T>();
  for (const row of previous) earlier.set(key(row), row);
  let unchanged = previous.length === next.length;
  const kept = next.map((row, index) => {
    const old = earlier.get(key(row));
    const same = old !== undefined && sameRecord(old as Record<string, unknown>, row as Record<string, unknown>);
    if (!same || previous[index] !== old) unchanged = false;
    return same ? old : row;
  });
  return unchanged ? (previous as T[]) : kept;
}
