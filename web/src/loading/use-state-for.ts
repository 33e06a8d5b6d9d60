import { useLayoutEffect, useRef, useState } from 'preact/hooks';

// State that belongs to one key (an organization, a list of rows): under another key it starts
// again from `initial`, in the same render, so nothing chosen under the earlier key shows or is
// sent under the new one, and coming back to that key does not bring it back.
export function useStateFor<T>(key: string, initial: T | (() => T)): [T, (next: T | ((current: T) => T)) => void] {
  const initialRef = useRef(initial);
  initialRef.current = initial;
  const start = (): T => {
    const first = initialRef.current;
    return typeof first === 'function' ? (first as () => T)() : first;
  };
  const [held, setHeld] = useState(() => ({ key, value: start() }));
  const value = held.key === key ? held.value : start();
  useLayoutEffect(() => {
    setHeld((previous) => (previous.key === key ? previous : { key, value: start() }));
  }, [key]);
  const set = (next: T | ((current: T) => T)) =>
    setHeld((previous) => {
      const current = previous.key === key ? previous.value : start();
      return { key, value: typeof next === 'function' ? (next as (current: T) => T)(current) : next };
    });
  return [value, set];
}
