import { useAction } from '../loading/use-action';
import { hasCurrentAddon, isCoveredWorkspace, isCurrentSubscription, type BillingStatus } from './billing-records';
import { openBillingPortal, startAddonCheckout, startCheckout } from './billing-client';
import {
  addonStatusText,
  formatPrice,
  intelligenceAllowanceText,
  intelligenceExhausted,
  intelligenceExhaustedText,
  subscriptionStatusText,
} from './billing-text';
import { useBillingStatus } from './use-billing-status';
import './billing.css';

const unavailableText = 'Purchasing is not available.';

function AllowanceLines({ status }: { status: BillingStatus }) {
  const subscription = status.subscription;
  if (!isCurrentSubscription(subscription) || status.enterprise) return null;
  const plan = status.plans.find((entry) => entry.planKey === subscription.planKey);
  return (
    <>
      {plan && (
        <p>
          {plan.pageLimit} pages · {plan.intervalLabel} · {plan.retentionDays} days of evidence
        </p>
      )}
      {status.intelligence && <p>{intelligenceAllowanceText(status.intelligence)}</p>}
      {status.intelligence && intelligenceExhausted(status.intelligence) && (
        <p class="company-error">{intelligenceExhaustedText}</p>
      )}
    </>
  );
}

function BillingContent({ status }: { status: BillingStatus }) {
  const action = useAction();
  const { busy } = action;

  // Each purchase step gives the sentence to show when it did not reach the browser.
  const run = (request: () => Promise<string | null>) => {
    if (busy) return;
    void action.run(
      true,
      async ({ step }) => {
        const failure = await step(request());
        if (failure !== null) action.fail(failure);
      },
      'Purchasing is not available.',
    );
  };

  const offerPlans = status.canManage && status.checkoutAvailable && !isCoveredWorkspace(status);
  const offerAddons =
    status.canManage && status.addonCheckoutAvailable && !status.enterprise && !hasCurrentAddon(status.addon);
  return (
    <>
      <section class="settings-panel panel">
        <h2>Current subscription</h2>
        <p>{subscriptionStatusText(status)}</p>
        <AllowanceLines status={status} />
        {status.canManage && status.portalAvailable && (
          <button type="button" class="primary-button" disabled={busy} onClick={() => run(openBillingPortal)}>
            Manage billing
          </button>
        )}
        {!status.canManage && <p>An administrator manages billing for this workspace.</p>}
      </section>
      {offerPlans && (
        <section class="billing-section">
          <h2>Choose a plan</h2>
          <p class="billing-note">
            14-day free trial. No credit card required to start. The trial does not become a free plan.
          </p>
          <div class="billing-grid">
            {status.plans.map((plan) => (
              <article
                key={plan.planKey}
                class={plan.planKey === 'professional' ? 'panel billing-card featured' : 'panel billing-card'}
              >
                <h3>{plan.name}</h3>
                <p class="billing-price">
                  {formatPrice(plan.amountCents)}
                  <span> / month</span>
                </p>
                <ul>
                  <li>{plan.pageLimit} pages</li>
                  <li>{plan.intervalLabel}</li>
                  <li>{plan.retentionDays} days of evidence</li>
                  <li>{plan.intelligenceAllowance ?? 0} Intelligence analyses / month</li>
                  <li>14-day trial</li>
                </ul>
                <button
                  type="button"
                  class="primary-button"
                  disabled={busy}
                  onClick={() => run(() => startCheckout(plan.planKey))}
                >
                  Start free trial
                </button>
              </article>
            ))}
          </div>
        </section>
      )}
      <section class="settings-panel panel">
        <h2>Geographic Capture</h2>
        <p>{addonStatusText(status)}</p>
        {offerAddons && (
          <div class="billing-grid">
            {status.addons.map((addon) => (
              <article key={addon.addonKey} class="panel billing-card">
                <h3>{addon.name}</h3>
                <p class="billing-price">
                  {formatPrice(addon.amountCents)}
                  <span> / month</span>
                </p>
                <ul>
                  <li>{addon.monthlyCaptureAllowance.toLocaleString('en-US')} captures / month</li>
                </ul>
                <button
                  type="button"
                  class="primary-button"
                  disabled={busy}
                  onClick={() => run(() => startAddonCheckout(addon.addonKey))}
                >
                  Add Geographic Capture
                </button>
              </article>
            ))}
          </div>
        )}
        {!status.checkoutAvailable && <p>{unavailableText}</p>}
      </section>
      <p class="company-error billing-message" role="alert">
        {action.error}
      </p>
    </>
  );
}

export function BillingSettings() {
  const billing = useBillingStatus();
  if (billing === 'loading') return <p class="company-state">Loading billing status.</p>;
  if (billing === 'unavailable') return <p class="company-state">{unavailableText}</p>;
  return <BillingContent status={billing} />;
}
