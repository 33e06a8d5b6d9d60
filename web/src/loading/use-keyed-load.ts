import { useEffect, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import type { LoadState } from './load-state';

// Runs a load whenever `key` changes (it names everything the load depends on, the organization
// included). A state is only shown under the key it was loaded for, so a new key shows loading
// at once and never the previous key's data; a reply after a newer load started is dropped.
export function useKeyedLoad<T>(key: string, load: (signal: AbortSignal) => Promise<T>, fallback: string): LoadState<T> {
  const [held, setHeld] = useState<{ key: string; state: LoadState<T> } | null>(null);
  useEffect(() => {
    const controller = new AbortController();
    load(controller.signal).then(
      (data) => {
        if (!controller.signal.aborted) setHeld({ key, state: { status: 'ready', data } });
      },
      (failure: unknown) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        setHeld({ key, state: { status: 'error', message: errorText(failure, fallback) } });
      },
    );
    return () => controller.abort();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return held !== null && held.key === key ? held.state : { status: 'loading' };
}
