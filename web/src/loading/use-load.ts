import { useLayoutEffect, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import type { LoadState } from './load-state';
import { useOrganizationKey } from './organization-key';

// One load of a screen. `fresh` is true for a load that `reload` started (the reload after an
// action), which must ask the service anew rather than join a request sent before the action.
export type ScreenLoad<T> = (signal: AbortSignal, fresh: boolean) => Promise<T>;

export interface LoadOptions<T> {
  // Data that may show at once under a key before its load answers (a client cache).
  cached?: () => T | undefined;
  // Data loaded under an earlier key of the same scope stays on screen while the next key loads
  // (and when it fails); by default the scope is the key itself.
  scope?: string;
}

export interface Load<T> {
  state: LoadState<T>;
  // The sentence of a load that failed while data stays on screen.
  failure: string | null;
  // Loads again under the same key: "Try again", or a fresh reload after an action.
  retry: () => void;
  reload: () => void;
  // An action's result replaces the data shown; given a function, it is built from the data shown
  // at that moment (a refresh may have changed it since the action began).
  setData: (data: T | ((shown: T | undefined) => T)) => void;
}

interface Held<T> {
  scope: string;
  key: string;
  data: { value: T } | null;
  failure: string | null;
}

// The one load rule of the screens. The load runs whenever `key` (everything it depends on)
// changes, under the signed-in organization: data is held with the organization and key it was
// loaded for and never shown under another, leaving the screen or switching organization aborts
// the load, and an aborted load changes nothing. A null key loads nothing and keeps what shows.
export function useLoad<T>(key: string | null, load: ScreenLoad<T>, fallback: string, options: LoadOptions<T> = {}): Load<T> {
  const organizationKey = useOrganizationKey();
  const fullKey = key === null ? null : `${organizationKey}\n${key}`;
  const scope = `${organizationKey}\n${options.scope ?? key ?? ''}`;
  const [held, setHeld] = useState<Held<T> | null>(null);
  const [run, setRun] = useState({ count: 0, fresh: false });

  // Sent as the screen is committed rather than after its first paint: the request travels while
  // the frame is drawn.
  useLayoutEffect(() => {
    if (fullKey === null) return undefined;
    const controller = new AbortController();
    setHeld((previous) => (previous && previous.key === fullKey && previous.failure ? { ...previous, failure: null } : previous));
    load(controller.signal, run.fresh).then(
      (value) => {
        if (!controller.signal.aborted) setHeld({ scope, key: fullKey, data: { value }, failure: null });
      },
      (failure: unknown) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        setHeld((previous) => ({
          scope,
          key: fullKey,
          data: previous && previous.scope === scope ? previous.data : null,
          failure: errorText(failure, fallback),
        }));
      },
    );
    return () => controller.abort();
    // The load and its options belong to the key: a new key brings them along.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fullKey, run]);

  const own = held !== null && held.scope === scope ? held : null;
  const cached = own?.data ?? (options.cached ? wrap(options.cached()) : null);
  const failure = own && own.key === fullKey ? own.failure : null;
  let state: LoadState<T>;
  if (cached) state = { status: 'ready', data: cached.value };
  else if (failure !== null) state = { status: 'error', message: failure };
  else state = { status: 'loading' };
  return {
    state,
    failure: cached ? failure : null,
    retry: () => setRun((previous) => ({ count: previous.count + 1, fresh: false })),
    reload: () => setRun((previous) => ({ count: previous.count + 1, fresh: true })),
    setData: (next) =>
      setHeld((previous) => {
        const shown = previous && previous.scope === scope ? previous.data : wrap(options.cached?.());
        const value = typeof next === 'function' ? (next as (shown: T | undefined) => T)(shown?.value) : next;
        return { scope, key: fullKey ?? scope, data: { value }, failure: null };
      }),
  };
}

function wrap<T>(value: T | undefined): { value: T } | null {
  return value === undefined ? null : { value };
}
