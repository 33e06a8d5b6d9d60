import { useEffect, useState } from 'preact/hooks';
import { isAbortError } from '../api/errors';
import { useOrganizationKey } from '../loading/organization-key';
import { loadBillingStatus } from './billing-client';
import type { BillingStatus } from './billing-records';

export type BillingState = 'loading' | 'unavailable' | BillingStatus;

// The billing status, loaded once while shown (again only for another organization).
export function useBillingStatus(): BillingState {
  const organizationKey = useOrganizationKey();
  const [state, setState] = useState<BillingState>('loading');
  useEffect(() => {
    const controller = new AbortController();
    setState('loading');
    loadBillingStatus(controller.signal).then(
      (status) => {
        if (!controller.signal.aborted) setState(status ?? 'unavailable');
      },
      (failure) => {
        if (!controller.signal.aborted && !isAbortError(failure)) setState('unavailable');
      },
    );
    return () => controller.abort();
  }, [organizationKey]);
  return state;
}
