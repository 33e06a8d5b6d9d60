// The workspace the service last named, which one signed-in session shares across the interface.
// Kept free of imports so every layer may read it.
let workspaceId: string | null = null;

export function currentWorkspaceId(): string | null {
  return workspaceId;
}

// The caller checks the text; a null forgets the workspace (sign-out, switch of organization).
export function setCurrentWorkspaceId(id: string | null): void {
  workspaceId = id;
}
