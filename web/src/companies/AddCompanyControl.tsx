import type { ComponentChildren, VNode } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { createCompany } from './company-client';
import type { Company } from './company-records';
import { OneFieldForm } from './OneFieldForm';

export interface AddCompanyControlProps {
  onCreated?: (company: Company) => void;
  // Any value; a change closes the form and empties it.
  resetKey: unknown;
  // Places the two pieces: the action among the header's actions, the form below the header.
  content: (pieces: { action: ComponentChildren; form: ComponentChildren }) => VNode;
}

export function AddCompanyControl({ onCreated, resetKey, content }: AddCompanyControlProps) {
  const [open, setOpen] = useState(false);
  useEffect(() => setOpen(false), [resetKey]);

  const action = open ? null : (
    <button type="button" class="primary-button" onClick={() => setOpen(true)}>
      Add Company
    </button>
  );
  const form = open ? (
    <OneFieldForm
      label="Name"
      maxLength={200}
      required="Enter a company name."
      submitLabel="Add Company"
      busyLabel="Adding…"
      fallback="The company could not be added."
      submit={async (name) => onCreated?.(await createCompany(name))}
      onClose={() => setOpen(false)}
    />
  ) : null;
  return content({ action, form });
}
