import * as v from 'valibot';
import { track } from '../analytics/track';
import { apiFetch } from '../api/client';
import { openExternalUrl } from '../api/host-hooks';
import { readBillingStatus, usageSchema, type BillingStatus, type Usage } from './billing-records';

const usageFailure = 'Usage could not be loaded. Try again.';

// Null when the status cannot be read: the screens then show that purchasing is unavailable.
export async function loadBillingStatus(signal: AbortSignal): Promise<BillingStatus | null> {
  const response = await apiFetch('/v1/billing', { signal });
  if (!response.ok) return null;
  try {
    return readBillingStatus(response.json());
  } catch {
    return null;
  }
}

export async function loadUsage(signal: AbortSignal): Promise<Usage> {
  const response = await apiFetch('/v1/usage', { signal });
  if (!response.ok) throw new Error(usageFailure);
  let body: unknown;
  try {
    body = response.json();
  } catch {
    throw new Error(usageFailure);
  }
  const parsed = v.safeParse(usageSchema, body);
  if (!parsed.success) throw new Error(usageFailure);
  return parsed.output;
}

function replyField(body: unknown, key: 'url' | 'message'): string | null {
  if (typeof body !== 'object' || body === null) return null;
  const value = (body as Record<string, unknown>)[key];
  return typeof value === 'string' && value !== '' ? value : null;
}

// Asks the service for a hosted billing page and opens it in the default browser. Gives the
// sentence to show when that did not happen, or null once the browser has it. Only an https
// address is ever opened: the page is where the user types card details.
async function openHostedPage(
  path: string,
  payload: Record<string, string> | null,
  fallback: string,
  beforeOpen?: () => void,
): Promise<string | null> {
  try {
    const response = await apiFetch(path, {
      method: 'POST',
      ...(payload && { headers: { 'content-type': 'application/json' }, body: JSON.stringify(payload) }),
    });
    const body = response.json();
    const url = replyField(body, 'url');
    if (!response.ok || !url || !url.startsWith('https://')) return replyField(body, 'message') ?? fallback;
    beforeOpen?.();
    await openExternalUrl(url);
    return null;
  } catch {
    return fallback;
  }
}

export function startCheckout(planKey: string): Promise<string | null> {
  return openHostedPage('/v1/billing/checkout', { planKey }, 'Checkout could not be started.', () =>
    track('checkout_started', {
      eventId: `checkout_started:${planKey}`,
      action: 'checkout',
      outcome: 'started',
      plan: planKey,
    }),
  );
}

export function startAddonCheckout(addonKey: string): Promise<string | null> {
  return openHostedPage('/v1/billing/addons/checkout', { addonKey }, 'Geographic Capture could not be started.');
}

export function openBillingPortal(): Promise<string | null> {
  return openHostedPage('/v1/billing/portal', null, 'Billing could not be opened.');
}
