import { isCoveredWorkspace } from './billing-records';
import type { BillingState } from './use-billing-status';
import './billing.css';

// The welcome of a workspace without a plan; `billing` from useBillingStatus of the screen that
// shows it, which starts that load beside its own.
export function SubscriptionOnboarding({ billing, onChoosePlan }: { billing: BillingState; onChoosePlan: () => void }) {
  if (typeof billing === 'string' || isCoveredWorkspace(billing) || !billing.checkoutAvailable) return null;
  return (
    <section class="panel onboarding-panel">
      <h2>Welcome to Quorvane.</h2>
      <p>
        Start your 14-day free trial to monitor websites, preserve historical evidence, and discover meaningful changes
        with Quorvane Intelligence.
      </p>
      {billing.canManage ? (
        <div class="onboarding-actions">
          <button type="button" class="primary-button" onClick={onChoosePlan}>
            Choose your plan
          </button>
          <span class="billing-note">No credit card required to start.</span>
        </div>
      ) : (
        <p class="billing-note">An administrator can start a trial for this organization.</p>
      )}
    </section>
  );
}
