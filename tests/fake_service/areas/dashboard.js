'use strict';
// Dashboard: GET /v1/dashboard?offsetMinutes=N, the last 7 days of the workspace in one reply.
//
// Without a seed an organization has an empty week. With `--seed demo` the reply is built from the
// demo catalog: its companies and pages, and the catalog's changes inside the window, with kinds,
// facets and before/after texts chosen per change; days are calendar days of the caller's zone
// (offsetMinutes is UTC minus local time, as the client sends it).
//
// Controls:
//   POST /__control/dashboard/script {organization?, body}  GET /v1/dashboard then answers exactly
//        `body` (a JSON value, or text sent as it is); body null returns to the built reply
const catalog = require('../demo_catalog');

const windowMs = 7 * 86400000;
const kinds = ['pricing', 'messaging', 'http_status', 'pricing', 'cta', 'final_url', 'content', 'pricing', 'messaging', 'product'];
const texts = [
  ['Team plan $49 per seat', 'Team plan $59 per seat'],
  ['Monitoring for growing teams', 'Evidence for every change your rivals make'],
  [null, null],
  ['Starter $19 per month', 'Starter $24 per month'],
  ['Start a free trial', 'Book a demo'],
  [null, null],
  [null, 'Customer story: Litware cut review time by half'],
  ['Enterprise on request', 'Enterprise from $900 per month'],
  ['Built for agencies', 'Built for in-house teams'],
  ['Analytics add-on in beta', 'Analytics add-on generally available'],
];
const facetsOf = (kind) => (kind === 'http_status' ? ['http_status'] : kind === 'final_url' ? ['final_url'] : ['text']);
const titles = [
  'Team plan price raised',
  'Hero headline rewritten',
  null,
  'Starter price raised',
  'Primary call to action changed',
  null,
  null,
  'Enterprise price published',
  'Positioning shifted to in-house teams',
  'Analytics add-on launched',
];

// The local calendar date (YYYY-MM-DD) of a moment, for a zone offsetMinutes west of UTC.
const localDate = (ms, offsetMinutes) => new Date(ms - offsetMinutes * 60000).toISOString().slice(0, 10);

function emptyWeek(now, offsetMinutes) {
  return Array.from({ length: 7 }, (_, i) => ({ date: localDate(now - (6 - i) * 86400000, offsetMinutes), count: 0 }));
}

function build(organization, offsetMinutes, demo) {
  const now = Date.now();
  const companies = demo ? catalog.companies.filter((c) => c.organization === organization && !c.archived) : [];
  const changes = demo
    ? catalog.changes
        .map((change, index) => ({ ...change, index }))
        .filter((c) => c.page.company.organization === organization && now - Date.parse(c.createdAt) < windowMs)
    : [];
  const kindOf = (change) => kinds[change.index % kinds.length];
  const days = emptyWeek(now, offsetMinutes);
  for (const change of changes) {
    const day = days.find((d) => d.date === localDate(Date.parse(change.createdAt), offsetMinutes));
    if (day) day.count += 1;
  }
  const typeCounts = new Map();
  for (const change of changes) typeCounts.set(kindOf(change), (typeCounts.get(kindOf(change)) || 0) + 1);
  const recent = changes.slice(0, 6).map((change) => {
    const kind = kindOf(change);
    const [beforeText, afterText] = texts[change.index % texts.length];
    const status = kind === 'http_status';
    const url = change.page.url;
    return {
      id: change.id,
      createdAt: change.createdAt,
      canonicalUrl: url,
      companies: [{ id: change.page.company.id, name: change.page.company.name }],
      facets: facetsOf(kind),
      kind,
      title: titles[change.index % titles.length],
      beforeText,
      afterText,
      beforeCapturedAt: new Date(Date.parse(change.createdAt) - 6 * 3600000).toISOString(),
      afterCapturedAt: change.createdAt,
      beforeHttpStatus: 200,
      afterHttpStatus: status ? 503 : 200,
      beforeFinalUrl: url,
      afterFinalUrl: kind === 'final_url' ? url.replace(/\/[^/]*$/, '/new-home') : url,
    };
  });
  const companyActivity = companies.map((company) => {
    const own = changes.filter((c) => c.page.company.id === company.id);
    const trend = days.map((day) => own.filter((c) => localDate(Date.parse(c.createdAt), offsetMinutes) === day.date).length);
    return {
      id: company.id,
      name: company.name,
      hosts: company.websites.map((w) => w.host),
      changes: own.length,
      latestKind: own.length ? kindOf(own[0]) : null,
      trend,
    };
  });
  const inLastDay = (list) => list.filter((c) => now - Date.parse(c.createdAt) < 86400000).length;
  const withIntelligence = changes.filter((c) => c.index % 2 === 0);
  return {
    generatedAt: new Date(now).toISOString(),
    windowStart: new Date(now - windowMs).toISOString(),
    offsetMinutes,
    companies: { monitored: companies.length, addedThisWeek: demo && organization === 'org-a' ? 1 : 0 },
    pages: { monitored: companies.reduce((n, c) => n + c.websites.reduce((m, w) => m + w.pages.length, 0), 0) },
    changes: { inWindow: changes.length, inLast24Hours: inLastDay(changes) },
    intelligence: { inWindow: withIntelligence.length, inLast24Hours: inLastDay(withIntelligence) },
    recentChanges: recent,
    companyActivity,
    changeTypes: [...typeCounts].map(([kind, count]) => ({ kind, count })),
    days,
  };
}

exports.register = (app) => {
  app.onReset(() => {
    app.state.dashboardScripts = new Map();
  });

  app.route('GET', '/v1/dashboard', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    if (app.state.dashboardScripts.has(organization)) {
      const body = app.state.dashboardScripts.get(organization);
      return ctx.send(200, typeof body === 'string' ? body : JSON.stringify(body));
    }
    const offset = Number.parseInt(ctx.url.searchParams.get('offsetMinutes') || '0', 10);
    ctx.send(200, build(organization, Number.isFinite(offset) ? offset : 0, app.seed === 'demo'));
  });

  app.control('dashboard/script', (body) => {
    const organization = body.organization || 'org-a';
    if (body.body === null || body.body === undefined) app.state.dashboardScripts.delete(organization);
    else app.state.dashboardScripts.set(organization, body.body);
    return {};
  });
};
