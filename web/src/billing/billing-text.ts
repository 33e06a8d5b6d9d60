import { ownLabel } from '../format/own-label';
import {
  hasCurrentAddon,
  isCurrentSubscription,
  type BillingStatus,
  type IntelligenceAllowance,
  type Usage,
} from './billing-records';

export function planName(planKey: string): string {
  return planKey === 'starter' ? 'Starter' : planKey === 'professional' ? 'Professional' : 'Business';
}

export function addonName(addonKey: string): string {
  return addonKey === 'geo_basic' ? 'Geo Basic' : addonKey === 'geo_plus' ? 'Geo Plus' : 'Geo Pro';
}

export function formatPrice(cents: number): string {
  return '$' + (cents % 100 === 0 ? String(cents / 100) : (cents / 100).toFixed(2));
}

const parsedDate = (text: string): Date | null => {
  const time = Date.parse(text);
  return Number.isNaN(time) ? null : new Date(time);
};

// Billing dates are the provider's calendar dates, so they are read in UTC whatever the zone.
export function billingDate(text: string): string {
  const date = parsedDate(text);
  return date ? date.toLocaleDateString('en-US', { dateStyle: 'medium', timeZone: 'UTC' }) : text;
}

export function usageDate(text: string): string {
  const date = parsedDate(text);
  return date ? date.toLocaleDateString(undefined, { year: 'numeric', month: 'short', day: 'numeric' }) : text;
}

const groupedEnglish = (value: number) => value.toLocaleString('en-US');
const periodEnds = (end: string | null) => (end ? ` Current period ends ${billingDate(end)}.` : '');

export function subscriptionStatusText(status: BillingStatus): string {
  const { subscription, enterprise } = status;
  if (enterprise && !isCurrentSubscription(subscription)) {
    if (enterprise.status === 'trialing') return 'Enterprise · Trial';
    if (enterprise.status === 'past_due') return 'Enterprise · Payment past due';
    return 'Enterprise · Active';
  }
  if (!subscription) {
    return 'This workspace has no subscription. A 14-day trial does not require a credit card. It does not become a free plan.';
  }
  const plan = planName(subscription.planKey);
  const end = periodEnds(subscription.currentPeriodEnd);
  if (subscription.cancelAtPeriodEnd) return `${plan} is set to cancel at the end of the period.${end} Evidence stays.`;
  switch (subscription.status) {
    case 'past_due':
    case 'unpaid':
      return `${plan} payment failed. Access continues while Stripe retries.${end}`;
    case 'canceled':
      return `${plan} is canceled. New monitoring has stopped. Evidence stays.`;
    case 'trialing': {
      const trial = subscription.trialEndsAt ? ` Trial ends ${billingDate(subscription.trialEndsAt)}.` : '';
      return `${plan} is in its trial.${trial} Without a payment method, the trial ends and does not become a free plan.`;
    }
    default:
      return `${plan} is ${subscription.status}.${end}`;
  }
}

export function addonStatusText(status: BillingStatus): string {
  const { addon } = status;
  if (!hasCurrentAddon(addon)) {
    return 'Geographic Capture is optional. It requires an eligible subscription and can be canceled without ending that plan.';
  }
  const name = addonName(addon.addonKey);
  const end = periodEnds(addon.currentPeriodEnd);
  if (addon.cancelAtPeriodEnd) return `${name} is set to cancel at the end of the period.${end}`;
  if (addon.status === 'past_due' || addon.status === 'unpaid') {
    return `${name} payment failed. Access continues while Stripe retries.${end}`;
  }
  return `${name} is ${addon.status} with ${groupedEnglish(addon.monthlyCaptureAllowance)} captures per month.${end}`;
}

export function intelligenceAllowanceText({ used, allowance, remaining, resetsAt }: IntelligenceAllowance): string {
  const resets = resetsAt ? resetsAt.slice(0, 10) : 'the next period';
  return `${used} of ${allowance} Intelligence analyses used, ${remaining} remaining, resets ${resets}. Unused analyses do not roll over.`;
}

export function intelligenceExhausted({ allowance, remaining }: IntelligenceAllowance): boolean {
  return allowance > 0 && remaining <= 0;
}

export const intelligenceExhaustedText = 'Monthly Intelligence allowance is used. Upgrade for a higher allowance.';

export function monitoringFrequencyText(intervalMs: number | null): string {
  if (!intervalMs) return 'Monitoring unavailable';
  const hours = intervalMs / 3_600_000;
  if (hours === 1) return 'Every hour';
  return `Every ${hours.toLocaleString(undefined, { maximumFractionDigits: 20 })} hours`;
}

const usageStatusLabels: Record<string, string> = {
  active: 'Active',
  trialing: 'Trial',
  past_due: 'Payment past due',
  canceled: 'Canceled',
  inactive: 'Inactive',
  expired: 'Trial expired',
};

export function usagePlanLine({ key, status, trialEndsAt }: Usage['plan']): string {
  const plan = key === null ? 'No plan' : key.charAt(0).toUpperCase() + key.slice(1);
  const label = ownLabel(usageStatusLabels, status) ?? 'Unavailable';
  const trial = status === 'trialing' && trialEndsAt ? ` · Trial ends ${usageDate(trialEndsAt)}` : '';
  return `${plan} · ${label}${trial}`;
}
