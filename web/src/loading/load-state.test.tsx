import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, expect, test } from 'vitest';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { cancellation } from '../api/errors';
import { useLoad } from './load-state';

afterEach(cleanup);

function Screen({ load, organizationKey }: { load: (signal: AbortSignal) => Promise<string>; organizationKey: string }) {
  const { state, retry } = useLoad(load, [organizationKey], 'The list could not be loaded.');
  if (state.status === 'loading') return <p>Loading</p>;
  if (state.status === 'error') return <LoadErrorState message={state.message} onRetry={retry} />;
  return <p>{state.data}</p>;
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
