import { act, render } from '@testing-library/preact';
import { describe, expect, test, vi } from 'vitest';
import { cancellation } from '../api/errors';
import { OrganizationKeyContext } from './organization-key';
import { useAction, type Action, type ActedOn } from './use-action';

let latest: Action<string>;
function Probe({ load, organization = 'signed-in' }: { load?: ActedOn; organization?: string }) {
  return (
    <OrganizationKeyContext.Provider value={organization}>
      <Acting load={load} />
    </OrganizationKeyContext.Provider>
  );
}
const keepLatest = (action: Action<string>) => void (latest = action);
function Acting({ load }: { load?: ActedOn }) {
  keepLatest(useAction<string>(load));
  return null;
}

// A promise the test settles.
function pending<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const acted = (key: string, round = 0): ActedOn & { cleared: number } => {
  const load = { key, round, cleared: 0, clearFailure: () => void (load.cleared += 1) };
  return load;
};

describe('useAction', () => {
  test('busy with its tag while it runs; a failure shows its message, else the fallback; a notice stays', async () => {
    render(<Probe />);
    const request = pending<string>();
    let run!: Promise<boolean>;
    act(() => {
      run = latest.run('saving', async ({ step, say }) => say(await step(request.promise)), 'Could not save.');
    });
    expect(latest.running).toBe('saving');
    expect(latest.busy).toBe(true);
    await act(async () => request.resolve('Saved.'));
    expect(await run).toBe(true);
    expect(latest.busy).toBe(false);
    expect(latest.notice).toBe('Saved.');

    for (const [failure, shown] of [
      [new Error('Refused by the service.'), 'Refused by the service.'],
      ['a native sentence', 'Could not save.'],
      [cancellation(), null],
    ] as const) {
      await act(async () => void (await latest.run('saving', async () => Promise.reject(failure), 'Could not save.')));
      expect(latest.error).toBe(shown);
      // A new action clears the notice of the last one.
      expect(latest.notice).toBeNull();
    }
  });

  test("a new action clears the error line, the acted-on load's failure included", async () => {
    const load = acted('signed-in\nlist');
    render(<Probe load={load} />);
    act(() => latest.fail('Evidence could not be downloaded.'));
    expect(latest.error).toBe('Evidence could not be downloaded.');
    await act(async () => void (await latest.run('again', async () => undefined, 'Failed.')));
    expect(latest.error).toBeNull();
    expect(load.cleared).toBe(1);
  });

  test('the error line ends with the acted-on load\'s round ("Try again", a good poll)', async () => {
    const { rerender } = render(<Probe load={acted('signed-in\nlist', 3)} />);
    await act(
      async () => void (await latest.run('check', async () => Promise.reject(new Error('Refused.')), 'Failed.')),
    );
    expect(latest.error).toBe('Refused.');
    rerender(<Probe load={acted('signed-in\nlist', 4)} />);
    expect(latest.error).toBeNull();
  });

  test('once the key changes, the rest of the action does not run and nothing of it shows', async () => {
    const { rerender } = render(<Probe organization="organization-1" />);
    const request = pending<string>();
    let after = false;
    let signal!: AbortSignal;
    let run!: Promise<boolean>;
    act(() => {
      run = latest.run(
        'queue',
        async (acting) => {
          signal = acting.signal;
          acting.say(await acting.step(request.promise));
          after = true;
        },
        'Failed.',
      );
    });
    rerender(<Probe organization="organization-2" />);
    expect(signal.aborted).toBe(true);
    expect(latest.busy).toBe(false);
    await act(async () => request.resolve('Queued.'));
    expect(await run).toBe(false);
    expect(after).toBe(false);
    expect(latest.notice).toBeNull();
    expect(latest.error).toBeNull();
  });

  // Nothing renders after leaving, so what is checked is what would make the line: the sentence
  // of the failure is never asked for.
  test('leaving aborts the action: a failure after it says nothing', async () => {
    const view = render(<Probe />);
    const request = pending<void>();
    const fallback = vi.fn(() => 'Failed.');
    let signal!: AbortSignal;
    let run!: Promise<boolean>;
    act(() => {
      run = latest.run(
        'delete',
        async (acting) => {
          signal = acting.signal;
          await acting.step(request.promise);
        },
        fallback,
      );
    });
    view.unmount();
    expect(signal.aborted).toBe(true);
    request.reject(new Error('Refused.'));
    expect(await run).toBe(false);
    expect(fallback).not.toHaveBeenCalled();
  });
});
