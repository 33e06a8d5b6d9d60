import type { ComponentChildren, VNode } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { errorText } from '../api/errors';
import { createCompany } from './company-client';
import type { Company } from './company-records';

export interface AddCompanyControlProps {
  onCreated?: (company: Company) => void;
  // Any value; a change closes the form and empties it.
  resetKey: unknown;
  // Places the two pieces: the action among the header's actions, the form below the header.
  content: (pieces: { action: ComponentChildren; form: ComponentChildren }) => VNode;
}

export function AddCompanyControl({ onCreated, resetKey, content }: AddCompanyControlProps) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const close = () => {
    setOpen(false);
    setName('');
    setError(null);
  };
  useEffect(close, [resetKey]);

  const submit = async (event: Event) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (trimmed === '') {
      setError('Enter a company name.');
      return;
    }
    setError(null);
    setBusy(true);
    try {
      const company = await createCompany(trimmed);
      onCreated?.(company);
      close();
    } catch (failure) {
      setError(errorText(failure, 'The company could not be added.'));
    } finally {
      setBusy(false);
    }
  };

  const action = open ? null : (
    <button type="button" class="primary-button" onClick={() => setOpen(true)}>
      Add Company
    </button>
  );
  const form = open ? (
    <form class="inline-form panel" onSubmit={submit}>
      <label>
        Name
        <input type="text" maxLength={200} autoComplete="off" value={name} onInput={(e) => setName(e.currentTarget.value)} />
      </label>
      <button type="submit" class="primary-button" disabled={busy}>
        {busy ? 'Adding…' : 'Add Company'}
      </button>
      <button type="button" class="quiet-button" onClick={close}>
        Cancel
      </button>
      {error && (
        <p class="company-error" role="alert">
          {error}
        </p>
      )}
    </form>
  ) : null;
  return content({ action, form });
}
