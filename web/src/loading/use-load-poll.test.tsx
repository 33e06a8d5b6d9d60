import { act, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { OrganizationKeyContext } from './organization-key';
import { useLoad, type Load } from './use-load';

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

// Loads that stay pending until the test settles them, recording each one's signal and fresh flag.
function controlledLoads() {
  const calls: { signal: AbortSignal; fresh: boolean; settle: () => void; fail: () => void }[] = [];
  const load = (signal: AbortSignal, fresh: boolean) =>
    new Promise<string>((resolve, reject) => {
      calls.push({
        signal,
        fresh,
        settle: () => resolve(`answer ${calls.length}`),
        fail: () => reject(new Error('Down.')),
      });
    });
  return { load, calls };
}

let latest: Load<string>;
function Probe(props: {
  load: (signal: AbortSignal, fresh: boolean) => Promise<string>;
  loadKey?: string;
  active?: boolean;
  organization?: string;
}) {
  return (
    <OrganizationKeyContext.Provider value={props.organization ?? 'signed-in'}>
      <Poller {...props} />
    </OrganizationKeyContext.Provider>
  );
}
const keepLatest = (load: Load<string>) => void (latest = load);
function Poller(props: {
  load: (signal: AbortSignal, fresh: boolean) => Promise<string>;
  loadKey?: string;
  active?: boolean;
}) {
  keepLatest(
    useLoad(props.loadKey ?? 'list', props.load, 'The list could not be loaded.', {
      poll: { every: 5000, active: props.active ?? true },
    }),
  );
  return null;
}

const settleMicrotasks = () => act(async () => undefined);
const advance = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));

describe('a polling load', () => {
  test('loads at once, then each tick while visible, and skips ticks while a load runs', async () => {
    const { load, calls } = controlledLoads();
    render(<Probe load={load} />);
    expect(calls).toHaveLength(1);
    await advance(15000);
    expect(calls).toHaveLength(1);
    calls[0].settle();
    await settleMicrotasks();
    await advance(5000);
    expect(calls).toHaveLength(2);
    expect(calls[1].signal.aborted).toBe(false);
  });

  test('a hidden document makes no request; the first tick after it is visible again loads', async () => {
    const { load, calls } = controlledLoads();
    render(<Probe load={load} />);
    calls[0].settle();
    await settleMicrotasks();
    visibility = 'hidden';
    await advance(60000);
    expect(calls).toHaveLength(1);
    visibility = 'visible';
    await advance(5000);
    expect(calls).toHaveLength(2);
  });

  test('a reload and a new key abort the running load, load at once and start the timer over', async () => {
    const { load, calls } = controlledLoads();
    const view = render(<Probe load={load} loadKey="a" />);
    await advance(3000);
    act(() => void latest.reload());
    expect(calls).toHaveLength(2);
    expect(calls[0].signal.aborted).toBe(true);
    calls[1].settle();
    await settleMicrotasks();
    // The timer started over at the reload: 3 s after it there is no tick yet.
    await advance(3000);
    expect(calls).toHaveLength(2);
    await advance(2000);
    expect(calls).toHaveLength(3);

    view.rerender(<Probe load={load} loadKey="b" />);
    await settleMicrotasks();
    expect(calls).toHaveLength(4);
    expect(calls[2].signal.aborted).toBe(true);
    expect(calls[3].signal.aborted).toBe(false);
  });

  test('an aborted load finishing late neither shows nor lets a tick overlap the load that replaced it', async () => {
    const { load, calls } = controlledLoads();
    render(<Probe load={load} />);
    act(() => void latest.reload());
    calls[0].settle();
    await settleMicrotasks();
    expect(latest.state.status).toBe('loading');
    await advance(10000);
    expect(calls).toHaveLength(2);
  });

  test('unmounting stops the timer at once, not a frame later', async () => {
    // Only the interval is fake here, so the frame that runs passive clean-ups has not come yet.
    vi.useRealTimers();
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const { load, calls } = controlledLoads();
    const view = render(<Probe load={load} />);
    calls[0].settle();
    await settleMicrotasks();
    view.unmount();
    vi.advanceTimersByTime(20000);
    await Promise.resolve();
    expect(calls).toHaveLength(1);
  });

  test('a reload after the screen has gone, or while inactive, loads nothing', async () => {
    const { load, calls } = controlledLoads();
    const view = render(<Probe load={load} />);
    view.rerender(<Probe load={load} active={false} />);
    expect(calls[0].signal.aborted).toBe(true);
    act(() => void latest.reload());
    await advance(20000);
    expect(calls).toHaveLength(1);
    view.rerender(<Probe load={load} active />);
    expect(calls).toHaveLength(2);
    act(() => view.unmount());
    expect(calls[1].signal.aborted).toBe(true);
    act(() => void latest.reload());
    await advance(20000);
    expect(calls).toHaveLength(2);
  });

  test('only a reload asks for a fresh load; the opening load and the ticks may share one', async () => {
    const { load, calls } = controlledLoads();
    const settleLast = async () => {
      calls.at(-1)!.settle();
      await settleMicrotasks();
    };
    render(<Probe load={load} />);
    await settleLast();
    await advance(5000);
    await settleLast();
    act(() => void latest.reload());
    await settleLast();
    await advance(5000);
    expect(calls.map((call) => call.fresh)).toEqual([false, false, true, false]);
  });

  test('a failed tick keeps the data with its line; the next good tick clears it and ends the round', async () => {
    const { load, calls } = controlledLoads();
    render(<Probe load={load} />);
    calls[0].settle();
    await settleMicrotasks();
    const round = latest.round;
    await advance(5000);
    calls[1].fail();
    await settleMicrotasks();
    expect(latest.state).toEqual({ status: 'ready', data: 'answer 1' });
    expect(latest.failure).toBe('Down.');
    await advance(5000);
    calls[2].settle();
    await settleMicrotasks();
    expect(latest.failure).toBeNull();
    expect(latest.round).toBeGreaterThan(round);
  });
});
