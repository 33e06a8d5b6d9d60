import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { errorText, isAbortError } from '../api/errors';
import type { LoadState } from './load-state';
import { useOrganizationKey } from './organization-key';
import { startTicker } from './ticker';

// One load of a screen. `fresh` is true for a load that `reload` started (the reload after an
// action), which must ask the service anew rather than join a request sent before the action.
export type ScreenLoad<T> = (signal: AbortSignal, fresh: boolean) => Promise<T>;

export interface LoadOptions<T> {
  // Data that may show at once under a key before its load answers (a client cache).
  cached?: () => T | undefined;
  // Data loaded under an earlier key of the same scope stays on screen while the next key loads
  // (and when it fails); by default the scope is the key itself.
  scope?: string;
  // How long an error stays while the next load runs. By default a load clears it as it starts;
  // "beside-data": the line beside data shown stays until a load succeeds (a screen without data
  // starts again from loading); "always": the error stays until a load succeeds, also in place of
  // the data.
  errorStays?: 'beside-data' | 'always';
  // Loads again every `every` milliseconds while the page is visible (and `active`, by default
  // true); a tick is skipped while a load runs.
  poll?: { every: number; active?: boolean };
  // Builds the data to show from the data shown and the data a load brought, so that equal rows
  // keep their identity and are not drawn again.
  keep?: (shown: T, loaded: T) => T;
  // The data belongs to no organization: a switch neither drops it nor loads again.
  anyOrganization?: boolean;
}

export interface Load<T> {
  state: LoadState<T>;
  // The sentence of a load that failed while data stays on screen.
  failure: string | null;
  // What the data belongs to (the organization and the key): an action's result belongs to the
  // screen while this stays the same.
  key: string;
  // Rises with every "Try again" and, for a poll, with every load that succeeds: an action's
  // error line stays only until then.
  round: number;
  // A load other than a poll's tick runs (entry, another key, "Try again", a reload).
  pending: boolean;
  // Loads again under the same key: "Try again"; a fresh reload after an action, which settles
  // true once its data shows.
  retry: () => void;
  reload: () => Promise<boolean>;
  // A local change (an action's result) shows at once, and the load still lands: a load of the
  // same key sent before the change brings data older than it, so the change is made again on
  // what that load brings. Given a function, it is built from the data it is handed, shown or
  // loaded, and must read nothing else of it.
  setData: (data: T | LocalChange<T>) => void;
  // An action starts: the line beside the data goes.
  clearFailure: () => void;
}

export type LocalChange<T> = (shown: T | undefined) => T;

interface Held<T> {
  data: { scope: string; value: T } | null;
  failure: { owner: string; key: string; text: string } | null;
}

type Start = 'open' | 'retry' | 'reload' | 'tick';

// The one rule of loads, polls included. The load runs whenever `key` (everything it depends on)
// changes, under the signed-in organization: data is held with the organization and key it was
// loaded for and never shown under another; a new load, another key, leaving the screen or
// switching organization aborts the running load, and an aborted load changes nothing. A null key
// loads nothing and keeps what shows.
export function useLoad<T>(
  key: string | null,
  load: ScreenLoad<T>,
  fallback: string,
  options: LoadOptions<T> = {},
): Load<T> {
  const organizationKey = useOrganizationKey();
  const owner = options.anyOrganization ? '' : organizationKey;
  const fullKey = key === null ? null : `${owner}\n${key}`;
  const scope = `${owner}\n${options.scope ?? key ?? ''}`;
  const [held, setHeld] = useState<Held<T>>({ data: null, failure: null });
  const [round, setRound] = useState(0);
  const [pending, setPending] = useState(false);
  const latestRef = useRef({ load, fallback, options, owner, fullKey, scope });
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  latestRef.current = { load, fallback, options, owner, fullKey, scope };
  // The running load, with the local changes made since it was sent.
  const runningRef = useRef<{ controller: AbortController; tick: boolean; changes: LocalChange<T>[] } | null>(null);
  const liveRef = useRef<{ restartTimer: () => void } | null>(null);

  const hasData = (data: Held<T>['data']) =>
    (data !== null && data.scope === latestRef.current.scope) || latestRef.current.options.cached?.() !== undefined;

  const start = (how: Start): Promise<boolean> => {
    const { load, fallback, options, owner, fullKey, scope } = latestRef.current;
    if (fullKey === null || liveRef.current === null) return Promise.resolve(false);
    if (how === 'tick' && runningRef.current !== null) return Promise.resolve(false);
    // A load that is not fresh may join the request of the load it replaces, sent before the
    // changes made since: they are made again on its answer too.
    const changes: LocalChange<T>[] = how === 'reload' ? [] : [...(runningRef.current?.changes ?? [])];
    runningRef.current?.controller.abort();
    const controller = new AbortController();
    const tick = how === 'tick';
    runningRef.current = { controller, tick, changes };
    if (!tick) {
      setPending(true);
      if (how === 'retry') setRound((value) => value + 1);
      liveRef.current.restartTimer();
      setHeld((previous) => {
        const stays =
          options.errorStays === 'always' || (options.errorStays === 'beside-data' && hasData(previous.data));
        const earlier = previous.failure;
        const failure = stays && earlier !== null && earlier.owner === owner ? { ...earlier, key: fullKey } : null;
        return failure === earlier ? previous : { ...previous, failure };
      });
    }
    let answer: Promise<T>;
    try {
      answer = load(controller.signal, how === 'reload');
    } catch (failure) {
      answer = Promise.reject(failure);
    }
    const settle = () => {
      if (runningRef.current?.controller !== controller) return;
      runningRef.current = null;
      if (!tick) setPending(false);
    };
    return answer.then(
      (value) => {
        settle();
        if (controller.signal.aborted) return false;
        setHeld((previous) => {
          const shown =
            previous.data !== null && previous.data.scope === scope ? previous.data.value : options.cached?.();
          const changed = changes.reduce<T>((data, change) => change(data), value);
          const kept = shown !== undefined && options.keep ? options.keep(shown, changed) : changed;
          return { data: { scope, value: kept }, failure: null };
        });
        if (options.poll) setRound((count) => count + 1);
        return true;
      },
      (failure: unknown) => {
        settle();
        if (controller.signal.aborted || isAbortError(failure)) return false;
        setHeld((previous) => ({
          data: previous.data !== null && previous.data.scope === scope ? previous.data : null,
          failure: { owner, key: fullKey, text: errorText(failure, fallback) },
        }));
        return false;
      },
    );
  };
  const starterRef = useRef(start);
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  starterRef.current = start;

  const every = options.poll?.every ?? 0;
  const active = options.poll?.active ?? true;
  // A layout effect: the request travels while the frame is drawn, and the clean-up runs as the
  // screen goes, where a passive one waits for the next frame and a tick could still load.
  useLayoutEffect(() => {
    if (fullKey === null || !active) return undefined;
    let stopTimer = () => undefined as void;
    const restartTimer = () => {
      stopTimer();
      if (every > 0) stopTimer = startTicker(every, () => void starterRef.current('tick'));
    };
    liveRef.current = { restartTimer };
    void starterRef.current('open');
    return () => {
      liveRef.current = null;
      stopTimer();
      runningRef.current?.controller.abort();
      runningRef.current = null;
    };
  }, [fullKey, active, every]);

  const ownData = held.data !== null && held.data.scope === scope ? held.data : null;
  const cached = ownData === null ? options.cached?.() : undefined;
  const shown = ownData !== null ? { value: ownData.value } : cached !== undefined ? { value: cached } : null;
  const failure = held.failure !== null && held.failure.key === fullKey ? held.failure.text : null;
  let state: LoadState<T>;
  if (shown) state = { status: 'ready', data: shown.value };
  else if (failure !== null) state = { status: 'error', message: failure };
  else state = { status: 'loading' };

  return {
    state,
    failure: shown ? failure : null,
    key: fullKey ?? scope,
    round,
    pending,
    retry: () => void starterRef.current('retry'),
    reload: () => starterRef.current('reload'),
    setData: (next) => {
      const change: LocalChange<T> = typeof next === 'function' ? (next as LocalChange<T>) : () => next;
      // Made again on what the running load brings, unless it ran for a key since left.
      if (latestRef.current.fullKey === fullKey) runningRef.current?.changes.push(change);
      setHeld((previous) => {
        const earlier = previous.data !== null && previous.data.scope === scope ? previous.data.value : undefined;
        return { data: { scope, value: change(earlier ?? options.cached?.()) }, failure: null };
      });
    },
    clearFailure: () =>
      setHeld((previous) =>
        previous.failure !== null && hasData(previous.data) ? { ...previous, failure: null } : previous,
      ),
  };
}
