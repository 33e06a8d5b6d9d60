import { useEffect, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';

export type LoadState<T> = { status: 'loading' } | { status: 'ready'; data: T } | { status: 'error'; message: string };

// Runs a screen's load under its own abort signal, fired when the screen goes away or the load
// starts again; an abort never changes the state. `retry` is what "Try again" calls.
export function useLoad<T>(
  load: (signal: AbortSignal) => Promise<T>,
  dependencies: unknown[],
  fallback: string,
): { state: LoadState<T>; retry: () => void; setData: (data: T) => void } {
  const [state, setState] = useState<LoadState<T>>({ status: 'loading' });
  const [reload, setReload] = useState(0);
  useEffect(() => {
    const controller = new AbortController();
    setState({ status: 'loading' });
    load(controller.signal).then(
      (data) => {
        if (!controller.signal.aborted) setState({ status: 'ready', data });
      },
      (failure) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        setState({ status: 'error', message: errorText(failure, fallback) });
      },
    );
    return () => controller.abort();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...dependencies, reload]);
  return {
    state,
    retry: () => setReload((count) => count + 1),
    setData: (data: T) => setState({ status: 'ready', data }),
  };
}
