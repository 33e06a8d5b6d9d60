import { useCallback, useLayoutEffect, useRef } from 'preact/hooks';

// One load of a polling screen; it should give up quietly once its signal is aborted.
export type PollLoad = (signal: AbortSignal) => Promise<unknown>;

interface Poll {
  controller: AbortController | null;
  running: boolean;
  timer: ReturnType<typeof setInterval> | null;
}

// The one timer of every polling screen. While `active`, it loads at once and then every
// `intervalMs` while the document is visible; a tick is skipped while the previous load still
// runs, so a slow service never has two of our loads in flight. A change of `restartKey`, or a
// call of the returned `restart` (refresh, the reload after an action), aborts the running load,
// loads at once with a fresh abort signal and starts the timer over; ticks share that signal.
// Turning `active` off or unmounting aborts the load and stops the timer.
export function useVisibleInterval(load: PollLoad, intervalMs: number, restartKey: unknown, active = true): () => void {
  const latestLoad = useRef(load);
  latestLoad.current = load;
  const poll = useRef<Poll>({ controller: null, running: false, timer: null });

  const stop = useCallback(() => {
    const current = poll.current;
    current.controller?.abort();
    current.controller = null;
    if (current.timer !== null) clearInterval(current.timer);
    current.timer = null;
    current.running = false;
  }, []);

  const run = useCallback((controller: AbortController) => {
    const current = poll.current;
    current.running = true;
    const finish = () => {
      // A load of an aborted opening must not clear the flag of the load that replaced it.
      if (poll.current.controller === controller) poll.current.running = false;
    };
    Promise.resolve()
      .then(() => latestLoad.current(controller.signal))
      .then(finish, finish);
  }, []);

  const restart = useCallback(() => {
    stop();
    const controller = new AbortController();
    poll.current.controller = controller;
    run(controller);
    poll.current.timer = setInterval(() => {
      const current = poll.current;
      if (current.running || current.controller !== controller) return;
      if (document.visibilityState !== 'visible') return;
      run(controller);
    }, intervalMs);
  }, [stop, run, intervalMs]);

  const activeRef = useRef(active);
  activeRef.current = active;
  // A layout effect: its clean-up runs as the component goes, where a passive one waits for the
  // next frame and a tick could still load for a closed screen.
  useLayoutEffect(() => {
    if (!active) return undefined;
    restart();
    return stop;
  }, [active, restartKey, restart, stop]);

  return useCallback(() => {
    if (activeRef.current) restart();
  }, [restart]);
}
