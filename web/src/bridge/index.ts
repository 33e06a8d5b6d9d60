// The only place that knows how the page reaches the native side. The program injects its
// bridge before any page script runs; the end-to-end harness injects a stand-in with the same
// shape.

export type EventHandler = (event: { event: string; payload: unknown }) => void;

interface NativeBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
}

declare global {
  interface Window {
    __QUORVANE_BRIDGE__?: NativeBridge;
  }
}

const missingBridge = 'The desktop bridge is not available.';

function bridge(): NativeBridge {
  const found = typeof window === 'undefined' ? undefined : window.__QUORVANE_BRIDGE__;
  if (!found) throw missingBridge;
  return found;
}

// A failed command rejects with its bare sentence (a string), never an Error object.
async function asSentence<T>(run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (failure) {
    if (typeof failure === 'string') throw failure;
    if (failure instanceof Error) throw failure.message;
    throw String(failure);
  }
}

export function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  return asSentence(() => bridge().invoke(command, args) as Promise<T>);
}

export type Unlisten = () => void;

export async function listen(event: string, handler: EventHandler): Promise<Unlisten> {
  const id = await asSentence(() => bridge().listen(event, handler));
  return () => {
    void asSentence(() => bridge().unlisten(event, id)).catch(() => undefined);
  };
}
