// What only the native side can do for the page: open an outside link, save a file. Start-up
// registers them; tests register recording ones.
export interface HostHooks {
  openExternal: (url: string) => Promise<void>;
  saveDownload: (filename: string, bodyBase64: string) => Promise<void>;
}

let hostHooks: HostHooks | null = null;

export function setHostHooks(hooks: HostHooks | null): void {
  hostHooks = hooks;
}

export function getHostHooks(): HostHooks | null {
  return hostHooks;
}

export async function openExternalUrl(address: string): Promise<void> {
  if (!hostHooks) throw new Error('Outside links are not available.');
  await hostHooks.openExternal(address);
}
