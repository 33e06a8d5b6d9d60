// Where the page's requests go: everything the page reaches only through the native side is one
// host, handed in once by the entry (desktop/start.tsx) before the first screen. Tests hand in
// their own.

export interface ApiRequest {
  method: string;
  url: string;
  headers: [string, string][];
  body?: string;
}

// The body comes as base64 text, or for large bodies as bytes (the native side leaves the text
// out then, since a long string through the bridge is several times slower than the bytes).
export type NativeApiResponse = {
  status: number;
  contentType: string;
  workspaceId: string | null;
} & ({ bodyBase64: string } | { body: Uint8Array });

export interface Host {
  // The service's address without a trailing "/"; null: the build has none, and the page is not
  // in desktop mode.
  apiBase: string | null;
  // Carries one service request over the bridge; without it every request fails.
  send: ((request: ApiRequest) => Promise<NativeApiResponse>) | null;
  // The bearer token, asked for before every request (null: none).
  token: () => Promise<string | null>;
  openExternal: (url: string) => Promise<void>;
  saveDownload: (filename: string, bodyBase64: string) => Promise<void>;
}

const unavailable = (what: string) => async () => {
  throw new Error(`${what} are not available.`);
};

// Before the entry connects one: no service, no token, nothing outside the page.
export const noHost: Host = {
  apiBase: null,
  send: null,
  token: async () => null,
  openExternal: unavailable('Outside links'),
  saveDownload: unavailable('Downloads'),
};

let host: Host = noHost;

// One trailing "/" of the API address is dropped.
export function connectHost(next: Host): void {
  host = { ...next, apiBase: next.apiBase ? next.apiBase.replace(/\/$/, '') : null };
}

export function currentHost(): Host {
  return host;
}

export function openExternalUrl(address: string): Promise<void> {
  return host.openExternal(address);
}
