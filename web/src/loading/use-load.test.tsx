import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { render as renderNow } from 'preact';
import { afterEach, describe, expect, test } from 'vitest';
import { cancellation } from '../api/errors';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { OrganizationKeyContext } from './organization-key';
import { useLoad, type Load, type LoadOptions, type ScreenLoad } from './use-load';

afterEach(cleanup);

let latest: Load<string>;
const keepLatest = (load: Load<string>) => void (latest = load);
function Probe({
  loadKey,
  load,
  options,
}: {
  loadKey: string | null;
  load: ScreenLoad<string>;
  options?: LoadOptions<string>;
}) {
  const hook = useLoad(loadKey, load, 'The list could not be loaded.', options);
  keepLatest(hook);
  const { state, retry, failure } = hook;
  return (
    <>
      {failure && <p role="status">{failure}</p>}
      {state.status === 'loading' && <p>Loading</p>}
      {state.status === 'error' && <LoadErrorState message={state.message} onRetry={retry} />}
      {state.status === 'ready' && <p>{state.data}</p>}
    </>
  );
}

function Screen(props: {
  load: ScreenLoad<string>;
  organizationKey: string;
  loadKey?: string | null;
  options?: LoadOptions<string>;
}) {
  return (
    <OrganizationKeyContext.Provider value={props.organizationKey}>
      <Probe loadKey={props.loadKey === undefined ? 'list' : props.loadKey} load={props.load} options={props.options} />
    </OrganizationKeyContext.Provider>
  );
}

// Loads the test answers one by one, remembering each one's signal and fresh flag.
function controlled() {
  const calls: {
    signal: AbortSignal;
    fresh: boolean;
    resolve: (text: string) => void;
    reject: (e: unknown) => void;
  }[] = [];
  const load: ScreenLoad<string> = (signal, fresh) =>
    new Promise((resolve, reject) => {
      calls.push({ signal, fresh, resolve, reject });
      signal.addEventListener('abort', () => reject(cancellation()));
    });
  return { load, calls };
}

test('an error shows its message and "Try again" loads again; a string failure shows the fallback', async () => {
  const answers: (() => Promise<string>)[] = [
    () => Promise.reject(new Error('Service unavailable.')),
    () => Promise.reject('native sentence'),
    () => Promise.resolve('loaded'),
  ];
  render(<Screen load={() => answers.shift()!()} organizationKey="signed-in" />);
  expect(await screen.findByText('Service unavailable.')).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
  expect(await screen.findByText('The list could not be loaded.')).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
  expect(await screen.findByText('loaded')).toBeInTheDocument();
});

test('a new organization key aborts the running load, whose abort is never shown', async () => {
  const signals: AbortSignal[] = [];
  const load = (signal: AbortSignal) =>
    new Promise<string>((resolve, reject) => {
      signals.push(signal);
      signal.addEventListener('abort', () => reject(cancellation()));
      if (signals.length === 2) resolve('second organization');
    });
  const { rerender } = render(<Screen load={load} organizationKey="signed-in" />);
  await waitFor(() => expect(signals).toHaveLength(1));
  await act(async () => rerender(<Screen load={load} organizationKey="organization-1" />));
  expect(signals[0].aborted).toBe(true);
  expect(await screen.findByText('second organization')).toBeInTheDocument();
  expect(screen.queryByRole('alert')).toBeNull();
});

test("another key shows loading at once, never the earlier key's data, and drops the earlier reply", async () => {
  const { load, calls } = controlled();
  const { rerender } = render(<Screen load={load} organizationKey="signed-in" loadKey="a" />);
  await waitFor(() => expect(calls).toHaveLength(1));
  act(() => calls[0].resolve('data of a'));
  await screen.findByText('data of a');
  rerender(<Screen load={load} organizationKey="signed-in" loadKey="b" />);
  expect(screen.getByText('Loading')).toBeInTheDocument();
  expect(screen.queryByText('data of a')).toBeNull();
  await waitFor(() => expect(calls).toHaveLength(2));
  rerender(<Screen load={load} organizationKey="signed-in" loadKey="c" />);
  await waitFor(() => expect(calls).toHaveLength(3));
  expect(calls[1].signal.aborted).toBe(true);
  act(() => calls[2].resolve('data of c'));
  await screen.findByText('data of c');
});

test('a scope keeps the last data on screen while the next key loads and when it fails', async () => {
  const { load, calls } = controlled();
  const options = { scope: 'reports' };
  const { rerender } = render(<Screen load={load} organizationKey="signed-in" loadKey="7 days" options={options} />);
  await waitFor(() => expect(calls).toHaveLength(1));
  act(() => calls[0].resolve('last 7 days'));
  await screen.findByText('last 7 days');
  rerender(<Screen load={load} organizationKey="signed-in" loadKey="30 days" options={options} />);
  await waitFor(() => expect(calls).toHaveLength(2));
  expect(screen.getByText('last 7 days')).toBeInTheDocument();
  act(() => calls[1].reject(new Error('Too busy.')));
  expect(await screen.findByRole('status')).toHaveTextContent('Too busy.');
  expect(screen.getByText('last 7 days')).toBeInTheDocument();
  // A null key asks for nothing and keeps what shows.
  rerender(<Screen load={load} organizationKey="signed-in" loadKey={null} options={options} />);
  expect(screen.getByText('last 7 days')).toBeInTheDocument();
  expect(calls).toHaveLength(2);
  // Another organization shows none of it.
  rerender(<Screen load={load} organizationKey="organization-2" loadKey="7 days" options={options} />);
  expect(screen.getByText('Loading')).toBeInTheDocument();
});

test('a cached value shows at once and its refresh replaces it; a failed refresh leaves it with the failure', async () => {
  const { load, calls } = controlled();
  render(<Screen load={load} organizationKey="signed-in" options={{ cached: () => 'cached list' }} />);
  expect(screen.getByText('cached list')).toBeInTheDocument();
  await waitFor(() => expect(calls).toHaveLength(1));
  act(() => calls[0].reject(new Error('Offline.')));
  expect(await screen.findByRole('status')).toHaveTextContent('Offline.');
  expect(screen.getByText('cached list')).toBeInTheDocument();
  act(() => latest.retry());
  await waitFor(() => expect(calls).toHaveLength(2));
  expect(screen.queryByRole('status')).toBeNull();
  act(() => calls[1].resolve('fresh list'));
  await screen.findByText('fresh list');
});

test('a reload asks anew, "Try again" may share; an action\'s data replaces what shows', async () => {
  const { load, calls } = controlled();
  render(<Screen load={load} organizationKey="signed-in" />);
  await waitFor(() => expect(calls).toHaveLength(1));
  act(() => void latest.reload());
  await waitFor(() => expect(calls).toHaveLength(2));
  act(() => latest.retry());
  await waitFor(() => expect(calls).toHaveLength(3));
  expect(calls.map((call) => call.fresh)).toEqual([false, true, false]);
  act(() => latest.setData('saved by an action'));
  expect(screen.getByText('saved by an action')).toBeInTheDocument();
});

test('the load is sent as the screen is committed, before its first frame is drawn, and leaving aborts it', () => {
  const { load, calls } = controlled();
  const container = document.createElement('div');
  // Preact's own render, outside act(): nothing waits for a frame here.
  renderNow(<Screen load={load} organizationKey="signed-in" />, container);
  expect(calls).toHaveLength(1);
  renderNow(null, container);
  expect(calls[0].signal.aborted).toBe(true);
});

describe('what stays on screen while the next load runs', () => {
  // After a failed load, with or without data shown: what a "Try again" shows until its reply.
  test.each([
    ['by default a load clears the error', undefined, { withData: 'Loading', withoutData: 'Loading' }],
    [
      '"beside-data" keeps the line beside data only',
      'beside-data' as const,
      { withData: 'Offline.', withoutData: 'Loading' },
    ],
    [
      '"always" keeps the error in place of data too',
      'always' as const,
      { withData: 'Offline.', withoutData: 'Offline.' },
    ],
  ])('%s', async (_label, errorStays, expected) => {
    for (const [withData, shows] of [
      [true, expected.withData],
      [false, expected.withoutData],
    ] as const) {
      const { load, calls } = controlled();
      const cached = withData ? () => 'cached list' : undefined;
      const view = render(<Screen load={load} organizationKey="signed-in" options={{ cached, errorStays }} />);
      await waitFor(() => expect(calls).toHaveLength(1));
      act(() => calls[0].reject(new Error('Offline.')));
      await screen.findByText('Offline.');
      act(() => latest.retry());
      await waitFor(() => expect(calls).toHaveLength(2));
      if (shows === 'Loading') {
        expect(screen.queryByText('Offline.')).toBeNull();
        if (!withData) expect(screen.getByText('Loading')).toBeInTheDocument();
      } else {
        expect(screen.getByText('Offline.')).toBeInTheDocument();
        expect(screen.queryByText('Loading')).toBeNull();
      }
      act(() => calls[1].resolve('fresh list'));
      await screen.findByText('fresh list');
      expect(screen.queryByText('Offline.')).toBeNull();
      view.unmount();
    }
  });

  test('"always" with a scope keeps the list and the error across keys until a load succeeds', async () => {
    const { load, calls } = controlled();
    const options = { scope: 'list', errorStays: 'always' as const };
    const { rerender } = render(<Screen load={load} organizationKey="signed-in" loadKey="a" options={options} />);
    await waitFor(() => expect(calls).toHaveLength(1));
    act(() => calls[0].resolve('list a'));
    await screen.findByText('list a');
    rerender(<Screen load={load} organizationKey="signed-in" loadKey="b" options={options} />);
    await waitFor(() => expect(calls).toHaveLength(2));
    act(() => calls[1].reject(new Error('Busy.')));
    expect(await screen.findByRole('status')).toHaveTextContent('Busy.');
    rerender(<Screen load={load} organizationKey="signed-in" loadKey="c" options={options} />);
    await waitFor(() => expect(calls).toHaveLength(3));
    expect(screen.getByRole('status')).toHaveTextContent('Busy.');
    expect(screen.getByText('list a')).toBeInTheDocument();
    act(() => calls[2].resolve('list c'));
    await screen.findByText('list c');
    expect(screen.queryByRole('status')).toBeNull();
    // Another organization keeps none of it.
    rerender(<Screen load={load} organizationKey="organization-2" loadKey="c" options={options} />);
    expect(screen.getByText('Loading')).toBeInTheDocument();
  });
});

describe('answers that no longer belong', () => {
  test('a reload replaces the running load: the earlier answer, coming last, is dropped', async () => {
    const { load, calls } = controlled();
    render(<Screen load={load} organizationKey="signed-in" />);
    await waitFor(() => expect(calls).toHaveLength(1));
    let shown: Promise<boolean> = Promise.resolve(false);
    act(() => void (shown = latest.reload()));
    await waitFor(() => expect(calls).toHaveLength(2));
    expect(calls[0].signal.aborted).toBe(true);
    act(() => calls[1].resolve('after the action'));
    expect(await shown).toBe(true);
    act(() => calls[0].resolve('before the action'));
    await act(async () => undefined);
    expect(screen.getByText('after the action')).toBeInTheDocument();
  });

  // A local change made while a load is out shows at once; the load still lands, with the change
  // made again on what it brought, since the load was sent before the change.
  test("an action's data shows at once and the running load still lands under it", async () => {
    const { load, calls } = controlled();
    const options = { scope: 'list' };
    const { rerender } = render(<Screen load={load} organizationKey="signed-in" loadKey="a" options={options} />);
    await waitFor(() => expect(calls).toHaveLength(1));
    act(() => latest.setData((shown = 'nothing yet') => `${shown} + new`));
    expect(screen.getByText('nothing yet + new')).toBeInTheDocument();
    expect(calls[0].signal.aborted).toBe(false);
    expect(latest.pending).toBe(true);
    act(() => calls[0].resolve('list a'));
    await screen.findByText('list a + new');
    expect(latest.pending).toBe(false);

    // Under key b the data shown is still key a's: the change shows on it, and again on b's list.
    rerender(<Screen load={load} organizationKey="signed-in" loadKey="b" options={options} />);
    await waitFor(() => expect(calls).toHaveLength(2));
    act(() => latest.setData((shown) => `${shown} + more`));
    expect(screen.getByText('list a + new + more')).toBeInTheDocument();
    act(() => calls[1].resolve('list b'));
    await screen.findByText('list b + more');

    // A load sent after the change brings it already: nothing is made again.
    act(() => latest.setData('saved by an action'));
    act(() => void latest.reload());
    await waitFor(() => expect(calls).toHaveLength(3));
    act(() => calls[2].resolve('list b after the action'));
    await screen.findByText('list b after the action');
  });

  // "Try again" is not fresh: it may join the request of the load it replaces, sent before the
  // change, so the change is made again on its answer; one that asks afresh brings it already.
  test('a change is made again on a load that replaces the running one, unless that load is fresh', async () => {
    const { load, calls } = controlled();
    render(<Screen load={load} organizationKey="signed-in" />);
    await waitFor(() => expect(calls).toHaveLength(1));
    act(() => latest.setData((shown = 'nothing yet') => `${shown} + renamed`));
    act(() => latest.retry());
    await waitFor(() => expect(calls).toHaveLength(2));
    act(() => latest.retry());
    await waitFor(() => expect(calls).toHaveLength(3));
    act(() => calls[2].resolve('list sent before the change'));
    await screen.findByText('list sent before the change + renamed');

    act(() => latest.retry());
    await waitFor(() => expect(calls).toHaveLength(4));
    act(() => latest.setData((shown) => `${shown} + archived`));
    act(() => void latest.reload());
    await waitFor(() => expect(calls).toHaveLength(5));
    act(() => calls[4].resolve('list after the change'));
    await screen.findByText('list after the change');
  });

  test('a change whose load failed stays; a change made for a key since left is not made on the next key', async () => {
    const { load, calls } = controlled();
    const options = { scope: 'list' };
    const { rerender } = render(<Screen load={load} organizationKey="signed-in" loadKey="a" options={options} />);
    await waitFor(() => expect(calls).toHaveLength(1));
    act(() => latest.setData('saved by an action'));
    act(() => calls[0].reject(new Error('Service down.')));
    await screen.findByRole('status');
    expect(screen.getByText('saved by an action')).toBeInTheDocument();

    const underA = latest.setData;
    rerender(<Screen load={load} organizationKey="signed-in" loadKey="b" options={options} />);
    await waitFor(() => expect(calls).toHaveLength(2));
    act(() => underA('late result of a'));
    act(() => calls[1].resolve('list b'));
    await screen.findByText('list b');
  });
});
