// The only place that knows how the page reaches the native side: the program injects
// window.__QUORVANE__ before any page script runs (the end-to-end harness injects a stand-in of
// the same shape).

export interface NativeEvent {
  event: string;
  id?: number;
  payload: unknown;
}
export type EventHandler = (event: NativeEvent) => void;

interface NativeBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): Promise<() => Promise<unknown>>;
}

declare global {
  interface Window {
    __QUORVANE__?: NativeBridge;
  }
}

const missingBridge = 'The desktop bridge is not available.';

function bridge(): NativeBridge {
  const found = typeof window === 'undefined' ? undefined : window.__QUORVANE__;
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
  const unlisten = await asSentence(() => bridge().listen(event, handler));
  return () => {
    void asSentence(unlisten).catch(() => undefined);
  };
}
