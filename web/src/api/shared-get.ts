import { cancellation } from './errors';
import { makeResponse, type ServiceResponse } from './response';
import { sendRequest, throwIfAborted, type RequestOptions } from './send-request';

interface SharedResult {
  status: number;
  contentType: string;
  bytes: Uint8Array;
}

interface SharedEntry {
  controller: AbortController;
  waiters: number;
  result: Promise<SharedResult>;
}

const inFlightGets = new Map<string, SharedEntry>();

function untilAborted<T>(work: Promise<T>, signal: AbortSignal | undefined): Promise<T> {
  if (!signal) return work;
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(cancellation());
    signal.addEventListener('abort', onAbort, { once: true });
    work.then(
      (value) => {
        signal.removeEventListener('abort', onAbort);
        resolve(value);
      },
      (failure) => {
        signal.removeEventListener('abort', onAbort);
        reject(failure);
      },
    );
  });
}

function startShared(address: string, options: RequestOptions): SharedEntry {
  const controller = new AbortController();
  const entry: SharedEntry = {
    controller,
    waiters: 0,
    result: sendRequest(address, { ...options, signal: controller.signal }).then((response) => ({
      status: response.status,
      contentType: response.contentType ?? '',
      bytes: response.bytes(),
    })),
  };
  const forget = () => {
    if (inFlightGets.get(address) === entry) inFlightGets.delete(address);
  };
  entry.result.then(forget, forget);
  inFlightGets.set(address, entry);
  return entry;
}

// Identical GETs in flight at the same moment share one native request; nothing is kept once
// it has completed. The release check waits a microtask so that a caller asking for the same
// address in the same task still finds the entry.
export async function sharedGet(address: string, options: RequestOptions = {}): Promise<ServiceResponse> {
  throwIfAborted(options.signal);
  const entry = inFlightGets.get(address) ?? startShared(address, options);
  entry.waiters += 1;
  try {
    const result = await untilAborted(entry.result, options.signal);
    return makeResponse(result.status, result.contentType || null, result.bytes.slice());
  } finally {
    entry.waiters -= 1;
    if (entry.waiters === 0) {
      queueMicrotask(() => {
        if (entry.waiters === 0 && inFlightGets.get(address) === entry) {
          entry.controller.abort();
          inFlightGets.delete(address);
        }
      });
    }
  }
}

export function abandonInFlightGets(): void {
  for (const entry of inFlightGets.values()) entry.controller.abort();
  inFlightGets.clear();
}

export function inFlightGetCount(): number {
  return inFlightGets.size;
}
