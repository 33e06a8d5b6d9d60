'use strict';
// Usage: GET /v1/usage, the organization's plan, page slots, monitoring interval and retention,
// and monitoring captures in the current 30-day window.
//
// Per organization the fake keeps one usage record in app.state.usage (a Map organization ->
// record); other areas may read or change it (for example the page slots when pages are paused).
// Without a seed every organization has a small starter plan well inside its limits. With
// `--seed demo`, org-a is a starter trial monitoring more pages than its plan allows and org-b
// has no plan at all.
//
// Controls:
//   POST /__control/usage/set    {organization?, usage}  replaces the given top-level keys of the
//        organization's record (plan, pages, monitoring, captures, generatedAt)
//   POST /__control/usage/script {organization?, body}   GET /v1/usage then answers exactly `body`
//        (a JSON value, or text sent as it is) until the next reset or a script with body null
const { minutesAgo } = require('../demo_catalog');

const daysFromNow = (days) => new Date(Date.now() + days * 86400000).toISOString();

function allowance(used, limit) {
  return { used, allowance: limit, remaining: Math.max(0, limit - used) };
}

function plainUsage() {
  return {
    generatedAt: new Date().toISOString(),
    plan: { key: 'starter', status: 'active', trialEndsAt: null },
    pages: allowance(3, 25),
    monitoring: { intervalMs: 3600000, retentionDays: 90 },
    captures: { ...allowance(120, 5000), periodStartedAt: minutesAgo(60 * 24 * 10), periodEndsAt: daysFromNow(20) },
  };
}

function demoUsage(organization) {
  if (organization === 'org-b') {
    return {
      generatedAt: new Date().toISOString(),
      plan: { key: null, status: 'inactive', trialEndsAt: null },
      pages: allowance(0, 0),
      monitoring: { intervalMs: null, retentionDays: null },
      captures: { ...allowance(0, 0), periodStartedAt: null, periodEndsAt: null },
    };
  }
  // 24 enabled pages in the demo catalog against a 20-page starter trial: 4 over.
  return {
    generatedAt: new Date().toISOString(),
    plan: { key: 'starter', status: 'trialing', trialEndsAt: daysFromNow(9) },
    pages: { used: 24, allowance: 20, remaining: 0 },
    monitoring: { intervalMs: 21600000, retentionDays: 90 },
    captures: { ...allowance(1840, 6000), periodStartedAt: minutesAgo(60 * 24 * 12), periodEndsAt: daysFromNow(18) },
  };
}

exports.register = (app) => {
  app.onReset(() => {
    app.state.usage = new Map();
    app.state.usageScripts = new Map();
  });

  const usageOf = (organization) => {
    if (!app.state.usage.has(organization)) {
      app.state.usage.set(organization, app.seed === 'demo' ? demoUsage(organization) : plainUsage());
    }
    return app.state.usage.get(organization);
  };

  app.route('GET', '/v1/usage', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    if (app.state.usageScripts.has(organization)) {
      const body = app.state.usageScripts.get(organization);
      return ctx.send(200, typeof body === 'string' ? body : JSON.stringify(body));
    }
    ctx.send(200, { ...usageOf(organization), generatedAt: new Date().toISOString() });
  });

  app.control('usage/set', (body) => {
    const record = usageOf(body.organization || 'org-a');
    Object.assign(record, body.usage || {});
    return { usage: record };
  });
  app.control('usage/script', (body) => {
    const organization = body.organization || 'org-a';
    if (body.body === null || body.body === undefined) app.state.usageScripts.delete(organization);
    else app.state.usageScripts.set(organization, body.body);
    return {};
  });
};
