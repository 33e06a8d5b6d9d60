export const pageSizes = [10, 15, 20, 25, 50] as const;
export const defaultPageSize = 20;

function validSize(value: number): number {
  return (pageSizes as readonly number[]).includes(value) ? value : defaultPageSize;
}

function storageKey(listId: string): string {
  return `quorvane.page-size.${listId}`;
}

export function readPageSize(listId: string): number {
  try {
    const stored = window.localStorage.getItem(storageKey(listId));
    return stored !== null && /^\d+$/.test(stored) ? validSize(Number(stored)) : defaultPageSize;
  } catch {
    return defaultPageSize;
  }
}

export function savePageSize(listId: string, size: number): number {
  const valid = validSize(size);
  try {
    window.localStorage.setItem(storageKey(listId), String(valid));
  } catch {
    // The choice still applies to this page.
  }
  return valid;
}

export function normalizePageSize(size: number): number {
  return validSize(size);
}
