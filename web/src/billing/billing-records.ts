import * as v from 'valibot';

const count = v.pipe(v.number(), v.integer(), v.minValue(0));
const textOrNull = v.nullable(v.string());

const allowanceEntries = { used: count, allowance: count, remaining: count };
export const allowanceSchema = v.object(allowanceEntries);

export const usageSchema = v.object({
  generatedAt: v.string(),
  plan: v.object({
    key: v.nullable(v.picklist(['starter', 'professional', 'business', 'enterprise'])),
    status: v.string(),
    trialEndsAt: textOrNull,
  }),
  pages: allowanceSchema,
  monitoring: v.object({
    // 0 is taken as "no interval" rather than failing the whole tab.
    intervalMs: v.nullable(v.pipe(v.number(), v.minValue(0))),
    retentionDays: v.nullable(count),
  }),
  captures: v.object({ ...allowanceEntries, periodStartedAt: textOrNull, periodEndsAt: textOrNull }),
});

export type Usage = v.InferOutput<typeof usageSchema>;

export interface Subscription {
  status: string;
  planKey: string;
  trialEndsAt: string | null;
  currentPeriodEnd: string | null;
  cancelAtPeriodEnd: boolean;
}

export interface AddonSubscription {
  addonKey: string;
  status: string;
  currentPeriodEnd: string | null;
  cancelAtPeriodEnd: boolean;
  monthlyCaptureAllowance: number;
}

export interface Plan {
  planKey: string;
  name: string;
  amountCents: number;
  pageLimit: number;
  intervalLabel: string;
  retentionDays: number;
  intelligenceAllowance: number | null;
}

export interface Addon {
  addonKey: string;
  name: string;
  amountCents: number;
  monthlyCaptureAllowance: number;
}

export interface IntelligenceAllowance {
  used: number;
  allowance: number;
  remaining: number;
  resetsAt: string | null;
}

export interface BillingStatus {
  canManage: boolean;
  checkoutAvailable: boolean;
  addonCheckoutAvailable: boolean;
  portalAvailable: boolean;
  subscription: Subscription | null;
  enterprise: { status: string } | null;
  addon: AddonSubscription | null;
  plans: Plan[];
  addons: Addon[];
  intelligence: IntelligenceAllowance | null;
}

// The billing reply comes without a fixed schema, so every field is read on its own: a field of
// the wrong type counts as absent (false, null, empty text, 0 or an empty list).
type Fields = Record<string, unknown>;

function fields(value: unknown): Fields | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Fields) : null;
}
const flag = (value: unknown) => value === true;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const textOrNothing = (value: unknown) => (typeof value === 'string' ? value : null);
const numberOr = <T>(value: unknown, otherwise: T) =>
  typeof value === 'number' && Number.isFinite(value) ? value : otherwise;

function records<T>(value: unknown, read: (entry: Fields) => T): T[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry) => {
    const record = fields(entry);
    return record ? [read(record)] : [];
  });
}

function record<T>(value: unknown, read: (entry: Fields) => T): T | null {
  const entry = fields(value);
  return entry ? read(entry) : null;
}

export function readBillingStatus(body: unknown): BillingStatus | null {
  const status = fields(body);
  if (!status) return null;
  return {
    canManage: flag(status.canManage),
    checkoutAvailable: flag(status.checkoutAvailable),
    addonCheckoutAvailable: flag(status.addonCheckoutAvailable),
    portalAvailable: flag(status.portalAvailable),
    subscription: record(status.subscription, (s) => ({
      status: text(s.status),
      planKey: text(s.planKey),
      trialEndsAt: textOrNothing(s.trialEndsAt),
      currentPeriodEnd: textOrNothing(s.currentPeriodEnd),
      cancelAtPeriodEnd: flag(s.cancelAtPeriodEnd),
    })),
    enterprise: record(status.enterprise, (e) => ({ status: text(e.status) })),
    addon: record(status.addon, (a) => ({
      addonKey: text(a.addonKey),
      status: text(a.status),
      currentPeriodEnd: textOrNothing(a.currentPeriodEnd),
      cancelAtPeriodEnd: flag(a.cancelAtPeriodEnd),
      monthlyCaptureAllowance: numberOr(a.monthlyCaptureAllowance, 0),
    })),
    plans: records(status.plans, (p) => ({
      planKey: text(p.planKey),
      name: text(p.name),
      amountCents: numberOr(p.amountCents, 0),
      pageLimit: numberOr(p.pageLimit, 0),
      intervalLabel: text(p.intervalLabel),
      retentionDays: numberOr(p.retentionDays, 0),
      intelligenceAllowance: numberOr(p.intelligenceAllowance, null),
    })),
    addons: records(status.addons, (a) => ({
      addonKey: text(a.addonKey),
      name: text(a.name),
      amountCents: numberOr(a.amountCents, 0),
      monthlyCaptureAllowance: numberOr(a.monthlyCaptureAllowance, 0),
    })),
    intelligence: record(status.intelligence, (i) => ({
      used: numberOr(i.used, 0),
      allowance: numberOr(i.allowance, 0),
      remaining: numberOr(i.remaining, 0),
      resetsAt: textOrNothing(i.resetsAt),
    })),
  };
}

const currentStatuses = ['trialing', 'active', 'past_due', 'unpaid'];

export function isCurrentSubscription(subscription: Subscription | null): subscription is Subscription {
  return subscription !== null && currentStatuses.includes(subscription.status);
}

export function isCoveredWorkspace(status: BillingStatus): boolean {
  return isCurrentSubscription(status.subscription) || status.enterprise !== null;
}

export function hasCurrentAddon(addon: AddonSubscription | null): addon is AddonSubscription {
  return addon !== null && addon.status !== 'canceled' && addon.status !== 'incomplete_expired';
}
