// The values one signed-in session shares across the interface: the service's address and the
// workspace the service last named. Kept free of imports so every layer may read them.
let apiBase: string | null = null;
let workspaceId: string | null = null;

export function setApiBase(address: string | null | undefined): void {
  apiBase = address ? address.replace(/\/$/, '') : null;
}

export function getApiBase(): string | null {
  return apiBase;
}

export function currentWorkspaceId(): string | null {
  return workspaceId;
}

// The caller checks the text; a null forgets the workspace (sign-out, switch of organization).
export function setCurrentWorkspaceId(id: string | null): void {
  workspaceId = id;
}
