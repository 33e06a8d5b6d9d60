import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { cancellation, errorText, isAbortError } from '../api/errors';
import { useOrganizationKey } from './organization-key';
import type { Load } from './use-load';

// Awaits one step of an action and gives its result; once the action no longer belongs to what
// is on screen (another key, the screen gone), the rest of the action does not run.
export type Step = <R>(promise: Promise<R>) => Promise<R>;
// The sentence of a failed action: a fixed one when the failure has no message of its own, or one
// built from the failure (null says nothing).
export type Fallback = string | ((failure: unknown) => string | null);
// What the work of an action is handed: `step` for each await, the signal aborted once the action
// no longer belongs, and `say` for its notice (null clears it).
export interface Acting {
  step: Step;
  signal: AbortSignal;
  say: (text: string | null) => void;
}
export type Work = (acting: Acting) => Promise<void>;

export interface Action<Tag> {
  // What runs (the tag given to `run`), or null.
  running: Tag | null;
  busy: boolean;
  error: string | null;
  notice: string | null;
  // Runs one action; settles true when it succeeded and still belongs to what is on screen.
  run: (tag: Tag, work: Work, fallback: Fallback) => Promise<boolean>;
  // A failure from outside a run (a check of a form, a download), or null to clear the line.
  fail: (text: string | null) => void;
  // The notice goes outside a run (a form opened for another edit).
  clearNotice: () => void;
}

export interface ActionOptions {
  // A new action leaves the notice of the last one until it brings its own.
  keepsNotice?: boolean;
  // A new action leaves the error lines, its own and the acted-on load's, until the next good
  // load: an action that fails without a word changes nothing.
  keepsError?: boolean;
}

// The load an action acts on: its key is what the action belongs to, its failure line goes when
// an action starts, and its next success or "Try again" ends the action's error line.
export type ActedOn = Pick<Load<unknown>, 'key' | 'round' | 'clearFailure'>;

// The one rule of actions: busy while one runs, its error and notice shown only under the key it
// ran for, and nothing of it done once that key has changed or the screen has gone (its signal
// is then aborted). A new action clears the error line, the acted-on load's failure included,
// unless the lines are kept.
export function useAction<Tag = true>(load?: ActedOn, options: ActionOptions = {}): Action<Tag> {
  const organizationKey = useOrganizationKey();
  const key = load?.key ?? organizationKey;
  const round = load?.round ?? 0;
  const [line, setLine] = useState<{ key: string; round: number; text: string } | null>(null);
  const [notice, setNotice] = useState<{ key: string; text: string } | null>(null);
  const [running, setRunning] = useState<{ id: number; key: string; tag: Tag } | null>(null);
  const latestRef = useRef({ key, round });
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  latestRef.current = { key, round };
  const controllersRef = useRef(new Set<AbortController>());
  const runsRef = useRef(0);

  useLayoutEffect(() => {
    const own = controllersRef.current;
    return () => {
      for (const controller of own) controller.abort();
      own.clear();
    };
  }, [key]);

  const fail = (text: string | null) =>
    setLine(text === null ? null : { key: latestRef.current.key, round: latestRef.current.round, text });

  const run = async (tag: Tag, work: Work, fallback: Fallback): Promise<boolean> => {
    const controller = new AbortController();
    const { signal } = controller;
    controllersRef.current.add(controller);
    const id = ++runsRef.current;
    setRunning({ id, key, tag });
    if (!options.keepsError) {
      setLine(null);
      load?.clearFailure();
    }
    if (!options.keepsNotice) setNotice(null);
    const step: Step = async (promise) => {
      try {
        const result = await promise;
        if (signal.aborted) throw cancellation();
        return result;
      } catch (failure) {
        throw signal.aborted ? cancellation() : failure;
      }
    };
    const say = (text: string | null) => {
      if (!signal.aborted) setNotice(text === null ? null : { key, text });
    };
    try {
      await step(work({ step, signal, say }));
      return true;
    } catch (failure) {
      if (signal.aborted || isAbortError(failure)) return false;
      const text = typeof fallback === 'function' ? fallback(failure) : errorText(failure, fallback);
      if (text !== null) fail(text);
      return false;
    } finally {
      controllersRef.current.delete(controller);
      setRunning((current) => (current?.id === id ? null : current));
    }
  };

  const shownRun = running !== null && running.key === key ? running : null;
  return {
    running: shownRun ? shownRun.tag : null,
    busy: shownRun !== null,
    error: line !== null && line.key === key && line.round === round ? line.text : null,
    notice: notice !== null && notice.key === key ? notice.text : null,
    run,
    fail,
    clearNotice: () => setNotice(null),
  };
}
