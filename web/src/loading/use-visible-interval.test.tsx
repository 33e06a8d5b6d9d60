import { act, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useVisibleInterval, type PollLoad } from './use-visible-interval';

let visibility: DocumentVisibilityState = 'visible';

beforeEach(() => {
  vi.useFakeTimers();
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// A load that stays pending until the test settles it, recording the signal it was given.
function controlledLoads() {
  const calls: { signal: AbortSignal; settle: () => void }[] = [];
  const load: PollLoad = (signal) =>
    new Promise<void>((resolve) => {
      calls.push({ signal, settle: resolve });
    });
  return { load, calls };
}

let restartFromProbe: () => void = () => undefined;
function Probe(props: { load: PollLoad; restartKey?: unknown; active?: boolean }) {
  restartFromProbe = useVisibleInterval(props.load, 5000, props.restartKey ?? 0, props.active ?? true);
  return null;
}

const settleMicrotasks = () => act(async () => undefined);

describe('useVisibleInterval', () => {
  test('loads at once, then each tick while visible, and skips ticks while a load runs', async () => {
    const { load, calls } = controlledLoads();
    render(<Probe load={load} />);
    await settleMicrotasks();
    expect(calls).toHaveLength(1);
    await act(async () => void vi.advanceTimersByTime(15000));
    expect(calls).toHaveLength(1);
    calls[0].settle();
    await settleMicrotasks();
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(calls).toHaveLength(2);
    expect(calls[1].signal).toBe(calls[0].signal);
  });

  test('a hidden document makes no request; the first tick after it is visible again loads', async () => {
    const { load, calls } = controlledLoads();
    render(<Probe load={load} />);
    await settleMicrotasks();
    calls[0].settle();
    await settleMicrotasks();
    visibility = 'hidden';
    await act(async () => void vi.advanceTimersByTime(60000));
    expect(calls).toHaveLength(1);
    visibility = 'visible';
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(calls).toHaveLength(2);
  });

  test('restart and a new key abort the running load, load at once and restart the timer', async () => {
    const { load, calls } = controlledLoads();
    const view = render(<Probe load={load} restartKey="a" />);
    await settleMicrotasks();
    await act(async () => void vi.advanceTimersByTime(3000));
    act(() => restartFromProbe());
    await settleMicrotasks();
    expect(calls).toHaveLength(2);
    expect(calls[0].signal.aborted).toBe(true);
    calls[1].settle();
    await settleMicrotasks();
    // The timer started over at the restart: 3 s after it there is no tick yet.
    await act(async () => void vi.advanceTimersByTime(3000));
    expect(calls).toHaveLength(2);
    await act(async () => void vi.advanceTimersByTime(2000));
    expect(calls).toHaveLength(3);

    view.rerender(<Probe load={load} restartKey="b" />);
    await settleMicrotasks();
    expect(calls).toHaveLength(4);
    expect(calls[2].signal.aborted).toBe(true);
    expect(calls[3].signal.aborted).toBe(false);
  });

  test('an aborted load finishing late does not let a tick overlap the load that replaced it', async () => {
    const { load, calls } = controlledLoads();
    render(<Probe load={load} />);
    await settleMicrotasks();
    act(() => restartFromProbe());
    await settleMicrotasks();
    calls[0].settle();
    await settleMicrotasks();
    await act(async () => void vi.advanceTimersByTime(10000));
    expect(calls).toHaveLength(2);
  });

  test('unmounting stops the timer at once, not a frame later', async () => {
    // Only the interval is fake here, so the frame that runs passive clean-ups has not come yet.
    vi.useRealTimers();
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const { load, calls } = controlledLoads();
    const view = render(<Probe load={load} />);
    await settleMicrotasks();
    calls[0].settle();
    await settleMicrotasks();
    view.unmount();
    vi.advanceTimersByTime(20000);
    await Promise.resolve();
    expect(calls).toHaveLength(1);
  });

  test('an action that ends after the screen has gone restarts nothing', async () => {
    const { load, calls } = controlledLoads();
    const view = render(<Probe load={load} />);
    await settleMicrotasks();
    calls[0].settle();
    act(() => view.unmount());
    act(() => restartFromProbe());
    await act(async () => void vi.advanceTimersByTime(20000));
    expect(calls).toHaveLength(1);
  });

  test('only a restart asks for a fresh load; the opening load and the ticks may share one', async () => {
    const fresh: boolean[] = [];
    const { load, calls } = controlledLoads();
    const freshLoad: PollLoad = (signal, isFresh) => {
      fresh.push(isFresh);
      return load(signal, isFresh);
    };
    const settleLast = async () => {
      calls.at(-1)!.settle();
      await settleMicrotasks();
    };
    render(<Probe load={freshLoad} />);
    await settleMicrotasks();
    await settleLast();
    await act(async () => void vi.advanceTimersByTime(5000));
    await settleLast();
    act(() => restartFromProbe());
    await settleMicrotasks();
    await settleLast();
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(fresh).toEqual([false, false, true, false]);
  });

  test('inactive or unmounted: the load is aborted and nothing more runs', async () => {
    const { load, calls } = controlledLoads();
    const view = render(<Probe load={load} />);
    await settleMicrotasks();
    view.rerender(<Probe load={load} active={false} />);
    expect(calls[0].signal.aborted).toBe(true);
    act(() => restartFromProbe());
    await act(async () => void vi.advanceTimersByTime(20000));
    expect(calls).toHaveLength(1);
    view.rerender(<Probe load={load} active />);
    await settleMicrotasks();
    expect(calls).toHaveLength(2);
    act(() => view.unmount());
    expect(calls[1].signal.aborted).toBe(true);
    await act(async () => void vi.advanceTimersByTime(20000));
    expect(calls).toHaveLength(2);
  });
});
