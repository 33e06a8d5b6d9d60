import { useLayoutEffect, useRef, useState } from 'preact/hooks';

const valueOf = <T>(initial: T | (() => T)): T => (typeof initial === 'function' ? (initial as () => T)() : initial);

// State that belongs to one key (an organization, a list of rows): under another key it starts
// again from `initial`, in the same render, so nothing chosen under the earlier key shows or is
// sent under the new one, and coming back to that key does not bring it back.
export function useStateFor<T>(key: string, initial: T | (() => T)): [T, (next: T | ((current: T) => T)) => void] {
  const initialRef = useRef(initial);
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  initialRef.current = initial;
  const [held, setHeld] = useState(() => ({ key, value: valueOf(initial) }));
  const value = held.key === key ? held.value : valueOf(initial);
  useLayoutEffect(() => {
    setHeld((previous) => (previous.key === key ? previous : { key, value: valueOf(initialRef.current) }));
  }, [key]);
  const set = (next: T | ((current: T) => T)) =>
    setHeld((previous) => {
      const current = previous.key === key ? previous.value : valueOf(initialRef.current);
      return { key, value: typeof next === 'function' ? (next as (current: T) => T)(current) : next };
    });
  return [value, set];
}
