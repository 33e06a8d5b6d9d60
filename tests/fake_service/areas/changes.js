'use strict';
// Changes: the workspace's, a company's and one page's change feeds, one change in detail, and
// the exports of each feed (CSV or JSON, at most `limit` changes).
//
// Per organization the fake keeps its changes newest first, each with its detail (text diff,
// structured facts, intelligence analysis) and its two observations, which the observations and
// intelligence areas serve from app.state. With --seed demo, org-a has the catalog's changes with
// the readings of demo_readings.js. Controls:
//   POST /__control/changes/add {organization?, companyId? or companyName?, url?, diffLines?, interpretation?,
//        events?: [partial event], facets?, country?, truncated?, structured?: false}
//        adds one change at the top (diffLines: length of a generated unified diff); answers {change}
const crypto = require('node:crypto');
const catalog = require('../demo_catalog');
const { interpretationOf, readingOf, readingsOf } = require('../demo_readings');

const countries = ['DE', 'JP', 'BR'];

// A few believable page texts; each change edits one of them.
const templates = [
  { before: ['Team plan', '$29 per seat per month', 'Includes 10 projects', 'Start free trial'], after: ['Team plan', '$34 per seat per month', 'Includes 15 projects', 'Start your free trial'] },
  { before: ['Enterprise', 'Single sign-on', 'Audit log', 'Contact sales'], after: ['Enterprise', 'Single sign-on and SCIM', 'Audit log with export', 'Talk to our team'] },
  { before: ['We are hiring', '12 open roles', 'Remote in Europe'], after: ['We are hiring', '18 open roles', 'Remote in Europe and Americas'] },
  { before: ['Security', 'SOC 2 Type I report', 'Data stored in the EU'], after: ['Security', 'SOC 2 Type II report', 'Data stored in the EU or US'] },
  { before: ['Analytics', 'Dashboards for every team', 'Book a demo'], after: ['Analytics', 'AI dashboards for every team', 'Get started'] },
];

// A unified diff between two texts that differ line by line.
function unifiedDiff(before, after) {
  const lines = ['--- before', '+++ after', `@@ -1,${before.length} +1,${after.length} @@`];
  for (let i = 0; i < Math.max(before.length, after.length); i += 1) {
    if (before[i] === after[i]) lines.push(` ${before[i]}`);
    else {
      if (before[i] !== undefined) lines.push(`-${before[i]}`);
      if (after[i] !== undefined) lines.push(`+${after[i]}`);
    }
  }
  return lines.join('\n') + '\n';
}

// A long diff: hunks of context, removed and added lines.
function longDiff(count) {
  const lines = ['--- before', '+++ after'];
  for (let i = 0; lines.length < count; i += 1) {
    if (i % 50 === 0) lines.push(`@@ -${i + 1},50 +${i + 1},50 @@`);
    else if (i % 7 === 0) lines.push(`-Line ${i} of the page as it was, with a few words of text`);
    else if (i % 7 === 1) lines.push(`+Line ${i} of the page as it is now, with other words of text`);
    else lines.push(` Line ${i} of the page, unchanged between the two captures`);
  }
  return lines.slice(0, count).join('\n') + '\n';
}

const sha = (text) => crypto.createHash('sha256').update(text).digest('hex');
const minutesBefore = (time, minutes) => new Date(Date.parse(time) - minutes * 60000).toISOString();

function observation(id, capturedAt, url, status, finalUrl, text) {
  return {
    id,
    capturedAt,
    retainedAt: capturedAt,
    requestedUrl: url,
    finalUrl,
    httpStatus: status,
    contentHash: sha(`${id}:content`),
    textHash: sha(text),
  };
}

// An intelligence event of a change, from one of its readings.
const intelligenceEvent = (change, reading) => ({
  changeId: change.id,
  canonicalTargetId: change.canonicalTargetId,
  canonicalUrl: change.canonicalUrl,
  companies: change.companies,
  ...reading,
});

// One change with its detail and observations, from the facts that tell it apart.
function buildChange({ id, organization, companies, url, createdAt, beforeId, afterId, n, facets, country, diff, truncated, structured, interpretation, events }) {
  const template = templates[n % templates.length];
  const statusChanged = facets.includes('http_status');
  const urlChanged = facets.includes('final_url');
  const finalAfter = urlChanged ? url.replace(/\/?$/, '/new') : url;
  const before = observation(beforeId, minutesBefore(createdAt, 60 * 6), url, 200, url, template.before.join('\n'));
  const after = observation(afterId, minutesBefore(createdAt, 2), url, statusChanged ? 301 : 200, finalAfter, template.after.join('\n'));
  const change = {
    id,
    createdAt,
    canonicalTargetId: catalog.uuid('target', n + 1),
    canonicalUrl: url,
    companies,
    facets,
    country: country ?? null,
  };
  const factualPayload = {};
  if (facets.includes('text')) {
    factualPayload.text = {
      beforeSha256: before.textHash,
      afterSha256: after.textHash,
      normalizedBeforeSha256: sha(template.before.join(' ')),
      normalizedAfterSha256: sha(template.after.join(' ')),
      unifiedDiff: diff ?? unifiedDiff(template.before, template.after),
      truncated: Boolean(truncated),
    };
  }
  if (statusChanged) factualPayload.http_status = { before: before.httpStatus, after: after.httpStatus };
  if (urlChanged) factualPayload.final_url = { before: before.finalUrl, after: after.finalUrl };
  const facts = [
    { kind: 'h1', change: 'changed', before: template.before[0], after: template.after[0] + (n % 2 ? '' : ' for teams'), beforeHref: null, afterHref: null },
    { kind: 'primary_action', change: 'label_changed', before: template.before.at(-1), after: template.after.at(-1), beforeHref: '/signup', afterHref: '/signup' },
    { kind: 'navigation', change: n % 3 ? 'added' : 'destination_changed', before: n % 3 ? null : 'Pricing', after: n % 3 ? 'Customers' : 'Pricing', beforeHref: n % 3 ? null : '/pricing', afterHref: n % 3 ? '/customers' : '/plans' },
  ];
  const detail = {
    ...change,
    differVersion: '2026.1',
    noiseRuleVersion: '7',
    factualPayload,
    structuredChanges: structured === false ? null : { algorithmVersion: '1', bounded: n % 6 === 0, facts },
    before,
    after,
    intelligence: {
      interpretation,
      ...(interpretation === 'current'
        ? { provenance: { id: catalog.uuid('provenance', n + 1), promptVersion: '4', outputSchemaVersion: '2', taxonomyVersion: '3', provider: 'fake', model: 'fake-1', status: 'succeeded', createdAt, supersededAt: null } }
        : {}),
      events: [],
    },
  };
  detail.intelligence.events = events ?? [];
  return { organization, change: { ...change, before: pick(before), after: pick(after) }, detail, observations: [before, after] };
}
const pick = (o) => ({ capturedAt: o.capturedAt, httpStatus: o.httpStatus, finalUrl: o.finalUrl });

exports.register = (app) => {
  app.onReset(() => {
    app.state.changes = [];  // newest first: {organization, change, detail, observations, companyId, host, pageUrl}
    app.state.observations = new Map();  // id -> {organization, observation, kind}
    if (app.seed === 'demo') seedDemo();
  });

  function store(entry, companyId, host, pageUrl) {
    const stored = { ...entry, companyId, host, pageUrl };
    app.state.changes.push(stored);
    app.state.changes.sort((a, b) => Date.parse(b.change.createdAt) - Date.parse(a.change.createdAt));
    entry.observations.forEach((o, index) =>
      app.state.observations.set(o.id, { organization: entry.organization, observation: o, side: index === 0 ? 'before' : 'after', change: stored }),
    );
    return stored;
  }

  function seedDemo() {
    catalog.changes.forEach((c, i) => {
      const companies = [{ id: c.page.company.id, name: c.page.company.name }];
      const facets = [['text'], ['text', 'http_status'], ['final_url', 'text'], ['text'], ['http_status']][i % 5];
      const interpretation = interpretationOf(c, i);
      const entry = buildChange({
        id: c.id,
        organization: c.page.company.organization,
        companies,
        url: c.page.url,
        createdAt: c.createdAt,
        beforeId: c.beforeObservationId,
        afterId: c.afterObservationId,
        n: i,
        facets,
        country: i % 6 === 3 ? countries[((i / 6) | 0) % countries.length] : null,
        interpretation,
      });
      entry.detail.intelligence.events = readingsOf(c, i).map((reading) => intelligenceEvent(entry.change, reading));
      store(entry, c.page.company.id, c.page.host, c.page.url);
    });
  }

  const ofOrganization = (organization) => app.state.changes.filter((c) => c.organization === organization);
  const limitOf = (ctx) => {
    const limit = Number(ctx.url.searchParams.get('limit'));
    return Number.isInteger(limit) && limit >= 1 && limit <= 100 ? limit : 20;
  };
  const feed = (ctx, entries) => {
    const limit = limitOf(ctx);
    ctx.send(200, { changes: entries.slice(0, limit).map((c) => c.change), limit });
  };
  const csvCell = (value) => `"${String(value).replace(/"/g, '""')}"`;
  const exportOf = (ctx, entries) => {
    const rows = entries.slice(0, limitOf(ctx)).map((c) => c.change);
    if (ctx.url.searchParams.get('format') === 'csv') {
      const lines = [['id', 'createdAt', 'companies', 'canonicalUrl', 'facets'].join(',')];
      for (const c of rows) lines.push([c.id, c.createdAt, c.companies.map((x) => x.name).join('; '), c.canonicalUrl, c.facets.join(' ')].map(csvCell).join(','));
      ctx.res.writeHead(200, { 'content-type': 'text/csv; charset=utf-8' });
      return ctx.res.end(lines.join('\r\n') + '\r\n');
    }
    ctx.send(200, { changes: rows });
  };
  const forCompany = (organization, companyId) => ofOrganization(organization).filter((c) => c.change.companies.some((x) => x.id === companyId));
  const forPage = (organization, companyId, host, page) =>
    forCompany(organization, companyId).filter((c) => c.host === host && (!page || c.pageUrl === page || c.change.canonicalUrl === page));

  const withOrganization = (handler) => (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (organization) handler(ctx, organization);
  };

  app.route('GET', '/v1/changes', withOrganization((ctx, org) => feed(ctx, ofOrganization(org))));
  app.route('GET', '/v1/changes/export', withOrganization((ctx, org) => exportOf(ctx, ofOrganization(org))));
  app.route('GET', '/v1/companies/:id/changes', withOrganization((ctx, org) => feed(ctx, forCompany(org, ctx.params.id))));
  app.route('GET', '/v1/companies/:id/changes/export', withOrganization((ctx, org) => exportOf(ctx, forCompany(org, ctx.params.id))));
  app.route('GET', '/v1/companies/:id/domains/:host/changes', withOrganization((ctx, org) =>
    feed(ctx, forPage(org, ctx.params.id, ctx.params.host, ctx.url.searchParams.get('page')))));
  app.route('GET', '/v1/companies/:id/domains/:host/changes/export', withOrganization((ctx, org) =>
    exportOf(ctx, forPage(org, ctx.params.id, ctx.params.host, ctx.url.searchParams.get('page')))));
  app.route('GET', '/v1/changes/:id', withOrganization((ctx, org) => {
    const entry = ofOrganization(org).find((c) => c.change.id === ctx.params.id);
    if (!entry) return ctx.send(404, { error: 'not_found', message: 'No such change.' });
    ctx.send(200, { change: entry.detail });
  }));

  let added = 0;
  app.control('changes/add', (body) => {
    added += 1;
    const n = 1000 + added;
    const organization = body.organization || 'org-a';
    // A company may be named instead of given by id (one a test created through the screens).
    const named = body.companyName && (app.state.companies?.get(organization) || []).find((c) => c.name === body.companyName);
    const companyId = body.companyId || named?.id || catalog.companies[0].id;
    const url = body.url || 'https://northwind.example/pricing';
    const id = catalog.uuid('added-change', n);
    const entry = buildChange({
      id,
      organization,
      companies: [{ id: companyId, name: body.companyName || 'Northwind' }],
      url,
      createdAt: new Date().toISOString(),
      beforeId: catalog.uuid('added-observation', 2 * n),
      afterId: catalog.uuid('added-observation', 2 * n + 1),
      n,
      facets: body.facets || ['text'],
      country: body.country ?? null,
      diff: body.diffLines ? longDiff(body.diffLines) : undefined,
      truncated: body.truncated,
      structured: body.structured,
      interpretation: body.interpretation || 'current',
    });
    entry.detail.intelligence.events = (body.events || []).map((e, i) =>
      intelligenceEvent(entry.change, { ...readingOf(n * 10 + i, { name: body.companyName || 'Northwind', url, createdAt: entry.change.createdAt }), id: crypto.randomUUID(), ...e }));
    store(entry, companyId, new URL(url).host, url);
    return { change: entry.detail };
  });
};
