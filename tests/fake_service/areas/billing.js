'use strict';
// Billing: the subscription status with the plans and add-ons on offer, and the three hosted pages
// (plan checkout, add-on checkout, billing portal) that answer {url} or {message}.
//
// Per organization the fake keeps one billing status. Without a seed an organization has no
// subscription and may buy; with `--seed demo`, org-a has a Starter trial and org-b has nothing
// yet (the dashboard's welcome panel).
//
// Controls:
//   POST /__control/billing/set    {organization?, billing}  replaces the given top-level keys of
//        the organization's status (canManage, checkoutAvailable, subscription, addon, ...)
//   POST /__control/billing/script {organization?, body}     GET /v1/billing then answers exactly
//        `body` (a JSON value, or text sent as it is); body null ends the script
//   POST /__control/billing/hosted {organization?, kind, status?, body}  the next answers of one
//        hosted page (kind "checkout", "addon" or "portal"): status (200 by default) and body;
//        body null returns to the normal answer
const daysFromNow = (days) => new Date(Date.now() + days * 86400000).toISOString();

const plans = [
  { planKey: 'starter', name: 'Starter', amountCents: 4900, pageLimit: 20, intervalLabel: 'Every 6 hours', retentionDays: 90, intelligenceAllowance: 50 },
  { planKey: 'professional', name: 'Professional', amountCents: 14900, pageLimit: 100, intervalLabel: 'Every hour', retentionDays: 365, intelligenceAllowance: 300 },
  { planKey: 'business', name: 'Business', amountCents: 44950, pageLimit: 400, intervalLabel: 'Every 15 minutes', retentionDays: 730, intelligenceAllowance: null },
];
const addons = [
  { addonKey: 'geo_basic', name: 'Geo Basic', amountCents: 2900, monthlyCaptureAllowance: 500 },
  { addonKey: 'geo_plus', name: 'Geo Plus', amountCents: 7900, monthlyCaptureAllowance: 2000 },
  { addonKey: 'geo_pro', name: 'Geo Pro', amountCents: 19900, monthlyCaptureAllowance: 10000 },
];

function withoutSubscription() {
  return {
    canManage: true,
    checkoutAvailable: true,
    addonCheckoutAvailable: false,
    portalAvailable: false,
    subscription: null,
    enterprise: null,
    addon: null,
    plans,
    addons,
    intelligence: null,
  };
}

function demoTrial() {
  return {
    ...withoutSubscription(),
    addonCheckoutAvailable: true,
    portalAvailable: true,
    subscription: {
      status: 'trialing',
      planKey: 'starter',
      trialEndsAt: daysFromNow(9),
      currentPeriodEnd: daysFromNow(9),
      cancelAtPeriodEnd: false,
    },
    intelligence: { used: 12, allowance: 50, remaining: 38, resetsAt: daysFromNow(14) },
  };
}

const hostedPages = {
  checkout: { path: '/v1/billing/checkout', key: 'planKey', fallback: 'Choose a plan.' },
  addon: { path: '/v1/billing/addons/checkout', key: 'addonKey', fallback: 'Choose an add-on.' },
  portal: { path: '/v1/billing/portal', key: null, fallback: null },
};

exports.register = (app) => {
  app.onReset(() => {
    app.state.billing = new Map();
    app.state.billingScripts = new Map();
    app.state.billingHosted = new Map();  // organization + kind -> {status, body}
  });

  const statusOf = (organization) => {
    if (!app.state.billing.has(organization)) {
      const demo = app.seed === 'demo' && organization === 'org-a';
      app.state.billing.set(organization, demo ? demoTrial() : withoutSubscription());
    }
    return app.state.billing.get(organization);
  };

  app.route('GET', '/v1/billing', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    if (app.state.billingScripts.has(organization)) {
      const body = app.state.billingScripts.get(organization);
      return ctx.send(200, typeof body === 'string' ? body : JSON.stringify(body));
    }
    ctx.send(200, statusOf(organization));
  });

  for (const [kind, page] of Object.entries(hostedPages)) {
    app.route('POST', page.path, (ctx) => {
      const organization = app.requireOrganization(ctx);
      if (!organization) return;
      const scripted = app.state.billingHosted.get(`${organization}\n${kind}`);
      if (scripted) return ctx.send(scripted.status ?? 200, scripted.body);
      const status = statusOf(organization);
      if (page.key === null) {
        if (!status.portalAvailable) return ctx.send(409, { error: 'unavailable', message: 'Billing is not set up for this workspace.' });
        return ctx.send(200, { url: `https://billing.quorvane.example/portal/${organization}` });
      }
      let key = null;
      try {
        key = ctx.json()?.[page.key];
      } catch {
        key = null;
      }
      const offered = (kind === 'checkout' ? status.plans.map((p) => p.planKey) : status.addons.map((a) => a.addonKey));
      if (typeof key !== 'string' || !offered.includes(key)) return ctx.send(400, { error: 'invalid', message: page.fallback });
      ctx.send(200, { url: `https://billing.quorvane.example/checkout/${kind}/${key}?organization=${organization}` });
    });
  }

  app.control('billing/set', (body) => {
    const status = statusOf(body.organization || 'org-a');
    Object.assign(status, body.billing || {});
    return { billing: status };
  });
  app.control('billing/script', (body) => {
    const organization = body.organization || 'org-a';
    if (body.body === null || body.body === undefined) app.state.billingScripts.delete(organization);
    else app.state.billingScripts.set(organization, body.body);
    return {};
  });
  app.control('billing/hosted', (body) => {
    const key = `${body.organization || 'org-a'}\n${body.kind || 'checkout'}`;
    if (body.body === null || body.body === undefined) app.state.billingHosted.delete(key);
    else app.state.billingHosted.set(key, { status: body.status, body: body.body });
    return {};
  });
};
