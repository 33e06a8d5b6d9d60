// A poll that brings the same rows again hands back the rows already shown, so memoised rows
// are not rebuilt.
export function keepEqualRows<T extends { id: string }>(previous: readonly T[] | undefined, next: T[]): T[] {
  if (!previous || previous.length === 0) return next;
  const byId = new Map(previous.map((row) => [row.id, row]));
  return next.map((row) => {
    const earlier = byId.get(row.id);
    return earlier && JSON.stringify(earlier) === JSON.stringify(row) ? earlier : row;
  });
}
