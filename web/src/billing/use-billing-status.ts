import { useLoad } from '../loading/use-load';
import { loadBillingStatus } from './billing-client';
import type { BillingStatus } from './billing-records';

export type BillingState = 'loading' | 'unavailable' | BillingStatus;

// The billing status, loaded once while shown (again only for another organization).
export function useBillingStatus(): BillingState {
  const { state } = useLoad('billing', loadBillingStatus, '');
  if (state.status === 'loading') return 'loading';
  return state.status === 'ready' && state.data !== null ? state.data : 'unavailable';
}
