// The entry of a table of known values for a text the service sent. Only the table's own entries
// count: "constructor" or "__proto__" is an unknown value like any other, never something the
// table inherits.
export function ownLabel<T>(table: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}
