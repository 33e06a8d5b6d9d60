import type { ComponentChildren } from 'preact';
import { useOrganizationKey } from '../api/organization-key';

// Stands in for a screen that this build does not have yet.
export function UnavailableScreen({ title, children }: { title: string; children?: ComponentChildren }) {
  const organizationKey = useOrganizationKey();
  return (
    <section class="unavailable-screen" data-organization={organizationKey}>
      <div class="page-head">
        <div>
          <h1>{title}</h1>
          {children && <p>{children}</p>}
        </div>
      </div>
      <p class="company-state panel">This screen is not available yet in this build of Quorvane.</p>
    </section>
  );
}
