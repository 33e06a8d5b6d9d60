import { vi } from 'vitest';
import type { EventHandler } from '../bridge';
import type { ApiRequest, NativeApiResponse } from '../api/host';

export function reply(
  status: number,
  body: unknown = undefined,
  extra: Partial<NativeApiResponse> = {},
): NativeApiResponse {
  const text = body === undefined ? '' : typeof body === 'string' ? body : JSON.stringify(body);
  return {
    status,
    contentType: body === undefined ? '' : 'application/json',
    bodyBase64: Buffer.from(text, 'utf8').toString('base64'),
    workspaceId: null,
    ...extra,
  };
}

// A native sender whose replies the test releases one by one.
export function deferredSender() {
  const calls: { request: ApiRequest; resolve: (reply: NativeApiResponse) => void; reject: (e: unknown) => void }[] =
    [];
  const sender = vi.fn(
    (request: ApiRequest) =>
      new Promise<NativeApiResponse>((resolve, reject) => {
        calls.push({ request, resolve, reject });
      }),
  );
  return { sender, calls };
}

type CommandHandler = (args: Record<string, unknown> | undefined) => unknown;

// Stands in for the program's injected bridge: commands answer through handlers, and emit()
// delivers an event to the page's listeners.
export function installFakeBridge(handlers: Record<string, CommandHandler>) {
  const listeners = new Map<number, { event: string; handler: EventHandler }>();
  let nextId = 1;
  const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
    const handler = handlers[command];
    if (!handler) throw `Command ${command} not found`;
    return handler(args);
  });
  window.__QUORVANE__ = {
    invoke,
    listen: async (event, handler) => {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return async () => listeners.delete(id);
    },
  };
  return {
    invoke,
    listenerCount: (event: string) => [...listeners.values()].filter((entry) => entry.event === event).length,
    emit(event: string, payload: unknown) {
      for (const entry of listeners.values()) if (entry.event === event) entry.handler({ event, id: 0, payload });
    },
  };
}
