// The host the tests hand in, in place of the native side the entry connects.
import { connectHost, currentHost, noHost, type Host } from '../api/host';

export const testApiBase = 'https://api.example.test';

// The test API address and a token; nothing else unless given.
export function connectTestHost(parts: Partial<Host> = {}): void {
  connectHost({ ...noHost, apiBase: testApiBase, token: async () => 'token', ...parts });
}

// Changes parts of the host connected now (a test's own sender, no token, no downloads).
export function changeHost(parts: Partial<Host>): void {
  connectHost({ ...currentHost(), ...parts });
}
