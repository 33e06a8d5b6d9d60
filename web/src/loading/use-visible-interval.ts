import { useCallback, useLayoutEffect, useRef } from 'preact/hooks';

// One load of a polling screen; it should give up quietly once its signal is aborted. `fresh`
// is true for a load started by `restart` (a refresh, the reload after an action), which must ask
// the service anew rather than join a request that started before the action.
export type PollLoad = (signal: AbortSignal, fresh: boolean) => Promise<unknown>;

interface Poll {
  controller: AbortController | null;
  running: boolean;
  timer: ReturnType<typeof setInterval> | null;
  // Polling is on: set while active and mounted, so a restart from an action that ends after
  // the screen has gone (or turned polling off) does nothing.
  live: boolean;
}

// The one timer of every polling screen. While `active`, it loads at once and then every
// `intervalMs` while the document is visible; a tick is skipped while the previous load still
// runs, so a slow service never has two of our loads in flight. A change of `restartKey`, or a
// call of the returned `restart` (refresh, the reload after an action), aborts the running load,
// loads at once with a fresh abort signal and starts the timer over; ticks share that signal.
// Turning `active` off or unmounting aborts the load and stops the timer, and a later `restart`
// is ignored.
export function useVisibleInterval(load: PollLoad, intervalMs: number, restartKey: unknown, active = true): () => void {
  const latestLoad = useRef(load);
  latestLoad.current = load;
  const poll = useRef<Poll>({ controller: null, running: false, timer: null, live: false });

  const stop = useCallback(() => {
    const current = poll.current;
    current.controller?.abort();
    current.controller = null;
    if (current.timer !== null) clearInterval(current.timer);
    current.timer = null;
    current.running = false;
  }, []);

  const run = useCallback((controller: AbortController, fresh: boolean) => {
    const current = poll.current;
    current.running = true;
    const finish = () => {
      // A load of an aborted opening must not clear the flag of the load that replaced it.
      if (poll.current.controller === controller) poll.current.running = false;
    };
    Promise.resolve()
      .then(() => latestLoad.current(controller.signal, fresh))
      .then(finish, finish);
  }, []);

  const start = useCallback(
    (fresh: boolean) => {
      stop();
      const controller = new AbortController();
      poll.current.controller = controller;
      run(controller, fresh);
      poll.current.timer = setInterval(() => {
        const current = poll.current;
        if (current.running || current.controller !== controller) return;
        if (document.visibilityState !== 'visible') return;
        run(controller, false);
      }, intervalMs);
    },
    [stop, run, intervalMs],
  );

  // A layout effect: its clean-up runs as the component goes, where a passive one waits for the
  // next frame and a tick could still load for a closed screen.
  useLayoutEffect(() => {
    if (!active) return undefined;
    poll.current.live = true;
    start(false);
    return () => {
      poll.current.live = false;
      stop();
    };
  }, [active, restartKey, start, stop]);

  return useCallback(() => {
    if (poll.current.live) start(true);
  }, [start]);
}
