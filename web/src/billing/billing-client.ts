import * as v from 'valibot';
import { track } from '../analytics/track';
import { jsonRequest } from '../api/client';
import { ApiError, isAbortError } from '../api/errors';
import { openExternalUrl } from '../api/host';
import { fetchReply, orNull } from '../api/read-reply';
import { readBillingStatus, usageSchema, type BillingStatus, type Usage } from './billing-records';

const usageFailure = 'Usage could not be loaded. Try again.';

// Null when the status cannot be read: the screens then show that purchasing is unavailable.
export async function loadBillingStatus(signal: AbortSignal): Promise<BillingStatus | null> {
  const status = v.pipe(v.unknown(), v.transform(readBillingStatus));
  try {
    return await fetchReply('/v1/billing', { signal }, { schema: status, fallback: '', serviceMessage: 'none' });
  } catch (failure) {
    if (isAbortError(failure)) throw failure;
    return null;
  }
}

export function loadUsage(signal: AbortSignal): Promise<Usage> {
  return fetchReply(
    '/v1/usage',
    { signal },
    { schema: usageSchema, fallback: usageFailure, serviceMessage: 'none', unreadable: usageFailure },
  );
}

// Either text may be missing or of another kind: it then reads as null.
const text = v.optional(orNull(v.pipe(v.string(), v.nonEmpty())), null);
const hostedPage = v.object({ url: text, message: text });

// Asks the service for a hosted billing page and opens it in the default browser. Gives the
// sentence to show when that did not happen, or null once the browser has it. Only an https
// address is ever opened: the page is where the user types card details.
async function openHostedPage(
  path: string,
  payload: Record<string, string> | undefined,
  fallback: string,
  beforeOpen?: () => void,
): Promise<string | null> {
  try {
    const reply = await fetchReply(path, jsonRequest('POST', payload), {
      schema: orNull(hostedPage),
      fallback,
      serviceMessage: 'message',
    });
    if (!reply?.url?.startsWith('https://')) return reply?.message ?? fallback;
    beforeOpen?.();
    await openExternalUrl(reply.url);
    return null;
  } catch (failure) {
    // A refusal says what the service said; a browser that would not open says our sentence.
    return failure instanceof ApiError ? failure.message : fallback;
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
  return openHostedPage('/v1/billing/portal', undefined, 'Billing could not be opened.');
}
