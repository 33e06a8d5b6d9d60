'use strict';
// Monitored pages: the workspace-wide snapshot (GET /v1/monitoring/actions) and queued checks
// (POST /v1/monitoring/actions {action: "baseline"|"check", monitorId?}).
//
// This file also owns the one store of monitored pages that the discovery area reads and adds to
// (see `pagesOf` and `addPage` below). Page lifecycle actions are answered by the companies area,
// which records them in app.state.monitorActions; the store applies each recorded action once,
// before it is next read, and keeps the usage area's page count in step.
//
// A queued check leaves the page busy until it settles: after `settleMs` (default 3000; 0 keeps it
// busy) or through the settle control.
// Controls:
//   POST /__control/monitoring/pages    {organization?, pages: [partial page]}  replaces the pages
//   POST /__control/monitoring/generate {organization?, count, states?}  replaces them with `count`
//        pages whose states repeat `states` (default three active, one paused, one archived)
//   POST /__control/monitoring/update   {organization?, id, changes}  changes one page's fields
//   POST /__control/monitoring/settle   {organization?}  completes every busy page
//   POST /__control/monitoring/settle-after {ms}
//   POST /__control/monitoring/script   {organization?, body}  the snapshot answers exactly `body`
//   GET  /__control/monitoring/list?organization=org-a
const crypto = require('node:crypto');
const catalog = require('../demo_catalog');

const kinds = { '/': 'homepage', '/pricing': 'pricing', '/plans': 'pricing', '/plans/team': 'pricing', '/enterprise': 'enterprise',
  '/careers': 'careers', '/openings': 'careers', '/blog': 'blog', '/product/analytics': 'product', '/features': 'feature',
  '/changelog': 'announcement', '/partners': 'integration' };
const classify = (path) => kinds[path] || 'other';

function mark(minutes) {
  const at = catalog.minutesAgo(minutes);
  return { observationId: crypto.randomUUID(), capturedAt: at, retainedAt: at };
}

// A stored page; `state` is the lifecycle, `active` is derived when the snapshot is written.
function newPage(fields) {
  return {
    id: crypto.randomUUID(),
    companyId: crypto.randomUUID(),
    companyName: 'Acme',
    url: 'https://acme.example/pricing',
    state: 'active',
    companyArchived: false,
    baseline: null,
    latest: null,
    busy: false,
    eligible: true,
    status: null,
    message: null,
    classification: 'other',
    lastCheckedAt: null,
    lastChangeAt: null,
    lastResult: null,
    ...fields,
  };
}

// Demo: every state and check status among the catalog's pages; the 24 pages of org-a's active
// companies all use a slot (the usage area's demo plan allows 20), and a few more pages are paused
// or archived.
function demoPages() {
  const byOrganization = new Map();
  let n = 0;
  for (const p of catalog.pages) {
    n += 1;
    const base = {
      id: p.monitorId,
      companyId: p.company.id,
      companyName: p.company.name,
      url: p.url,
      host: p.host,
      classification: classify(p.path),
      companyArchived: p.company.archived,
      baseline: mark(60 * 24 * 20),
      lastCheckedAt: catalog.minutesAgo(5 + (n % 7) * 11),
    };
    base.latest = n % 3 === 0 ? mark(60 * (n % 30) + 40) : base.baseline;
    base.lastChangeAt = base.latest === base.baseline ? null : base.latest.retainedAt;
    base.lastResult = base.latest === base.baseline ? 'unchanged' : 'retained';
    let page;
    if (p.company.archived) page = newPage({ ...base, state: 'paused', eligible: false });
    else if (n % 8 === 2) page = newPage({ ...base, baseline: null, latest: null, lastCheckedAt: null, lastChangeAt: null, lastResult: null });
    else if (n % 8 === 4) page = newPage({ ...base, status: 'failed', message: 'The page answered 503 Service Unavailable.', lastResult: 'error' });
    else if (n % 8 === 6) page = newPage({ ...base, status: 'skipped', message: 'Checked less than five minutes ago.' });
    else if (n % 8 === 7) page = newPage({ ...base, busy: true, status: 'processing', eligible: false });
    else page = newPage(base);
    if (!byOrganization.has(p.company.organization)) byOrganization.set(p.company.organization, []);
    byOrganization.get(p.company.organization).push(page);
  }
  const extra = [
    ['org-a', 0, '/legacy-pricing', 'paused', true],
    ['org-a', 0, '/blog/new_release--notes/', 'paused', false],
    ['org-a', 1, '/old-plans', 'archived', true],
    ['org-a', 3, '/changelog/2019', 'archived', false],
    ['org-b', 6, '/pricing/annual', 'paused', true],
  ];
  extra.forEach(([organization, companyIndex, path, state, withBaseline], i) => {
    const company = catalog.companies[companyIndex];
    const host = company.websites[0].host;
    const baseline = withBaseline ? mark(60 * 24 * 40) : null;
    byOrganization.get(organization).push(newPage({
      id: catalog.uuid('monitor', 900 + i), companyId: company.id, companyName: company.name,
      url: `https://${host}${path}`, host, state, baseline, latest: baseline, eligible: false,
      lastCheckedAt: withBaseline ? catalog.minutesAgo(60 * 24 * 9) : null,
      lastResult: withBaseline ? 'unchanged' : null,
    }));
  });
  return byOrganization;
}

const hostOf = (url) => {
  try {
    return new URL(url).host;
  } catch {
    return '';
  }
};

exports.register = (app) => {
  app.onReset(() => {
    app.state.monitoring = {
      pages: app.seed === 'demo' ? demoPages() : new Map(),  // organization -> [page]
      appliedActions: 0,
      settleMs: 3000,
      scripts: new Map(),
      generation: (app.state.monitoring?.generation || 0) + 1,
    };
  });
  const store = () => app.state.monitoring;

  const listOf = (organization) => {
    const pages = store().pages;
    if (!pages.has(organization)) pages.set(organization, []);
    return pages.get(organization);
  };

  const countSlots = (organization) => {
    const record = app.state.usage && app.state.usage.get(organization);
    if (record && record.pages) {
      const used = listOf(organization).filter((p) => p.state === 'active' && !p.companyArchived).length;
      record.pages = { ...record.pages, used, remaining: Math.max(0, record.pages.allowance - used) };
    }
  };

  // Lifecycle actions the companies area accepted since the last read.
  function applyActions() {
    const recorded = app.state.monitorActions || [];
    while (store().appliedActions < recorded.length) {
      const entry = recorded[store().appliedActions++];
      const list = listOf(entry.organization);
      const page = list.find((p) => p.id === entry.monitorId);
      if (!page) continue;
      if (entry.action === 'pause') page.state = 'paused';
      else if (entry.action === 'resume') page.state = 'active';
      else if (entry.action === 'archive') page.state = 'archived';
      else if (entry.action === 'restore') page.state = 'paused';
      else if (entry.action === 'correct-url') page.url = entry.body.url;
      else if (entry.action === 'replace') {
        page.state = 'archived';
        list.push(newPage({ companyId: page.companyId, companyName: page.companyName, url: entry.body.url,
          host: hostOf(entry.body.url), companyArchived: page.companyArchived }));
      }
      if (entry.action !== 'pause' && entry.action !== 'resume') page.busy = false;
      countSlots(entry.organization);
    }
  }

  function pagesOf(organization) {
    applyActions();
    return listOf(organization);
  }

  function settle(page) {
    if (!page.busy) return;
    const now = new Date().toISOString();
    const observation = { observationId: crypto.randomUUID(), capturedAt: now, retainedAt: now };
    page.busy = false;
    page.status = null;
    page.message = null;
    page.lastCheckedAt = now;
    if (!page.baseline) {
      page.baseline = observation;
      page.latest = observation;
      page.lastResult = 'unchanged';
    } else {
      page.lastResult = 'unchanged';
    }
    page.eligible = true;
  }

  // Marks the page busy; answers whether it was queued.
  function queue(page, action) {
    const monitoring = page.state === 'active' && !page.companyArchived;
    if (!monitoring || page.busy || page.eligible !== true || (action === 'baseline' && page.baseline)) return false;
    page.busy = true;
    page.status = 'queued';
    page.message = null;
    const generation = store().generation;
    if (store().settleMs > 0) {
      setTimeout(() => {
        if (store().generation === generation) settle(page);
      }, store().settleMs).unref();
    }
    return true;
  }

  function addPage(organization, fields) {
    const page = newPage({ eligible: true, ...fields });
    listOf(organization).push(page);
    countSlots(organization);
    return page;
  }

  const canManage = (organization) => (app.state.canManage ? app.state.canManage.get(organization) ?? true : true);

  function snapshotPage(page) {
    return {
      id: page.id,
      companyId: page.companyId,
      companyName: page.companyName,
      url: page.url,
      active: page.state === 'active' && !page.companyArchived,
      state: page.state,
      companyArchived: page.companyArchived,
      hasBaseline: Boolean(page.baseline),
      busy: page.busy,
      eligible: page.eligible,
      status: page.status,
      message: page.message,
      pageClassification: page.classification,
      lastCheckedAt: page.lastCheckedAt,
      lastChangeAt: page.lastChangeAt,
    };
  }

  app.monitoringStore = { pagesOf, addPage, queue, settle, canManage, newPage };

  app.route('GET', '/v1/monitoring/actions', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    if (store().scripts.has(organization)) {
      const body = store().scripts.get(organization);
      return ctx.send(200, typeof body === 'string' ? body : JSON.stringify(body));
    }
    ctx.send(200, { canManage: canManage(organization), pages: pagesOf(organization).map(snapshotPage) });
  });

  app.route('POST', '/v1/monitoring/actions', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    let request;
    try {
      request = ctx.json() || {};
    } catch {
      request = {};
    }
    if (request.action !== 'baseline' && request.action !== 'check') {
      return ctx.send(400, { error: 'invalid', message: 'Choose baseline or check.' });
    }
    if (!canManage(organization)) return ctx.send(403, { error: 'forbidden', message: 'You cannot queue checks.' });
    let targets = pagesOf(organization);
    if (request.monitorId !== undefined) {
      targets = targets.filter((p) => p.id === request.monitorId);
      if (targets.length === 0) return ctx.send(404, { error: 'not_found', message: 'No such monitored page.' });
    }
    let queued = 0;
    let skipped = 0;
    for (const page of targets) {
      if (queue(page, request.action)) queued += 1;
      else skipped += 1;
    }
    ctx.send(202, { queued, skipped });
  });

  app.control('monitoring/pages', (body) => {
    const organization = body.organization || 'org-a';
    store().pages.set(organization, (body.pages || []).map((fields) => newPage(fields)));
    countSlots(organization);
    return { pages: listOf(organization) };
  });
  app.control('monitoring/generate', (body) => {
    const organization = body.organization || 'org-a';
    const states = body.states || ['active', 'active', 'active', 'paused', 'archived'];
    const pages = Array.from({ length: body.count || 100 }, (_, i) => newPage({
      id: catalog.uuid('bench-monitor', i + 1),
      companyId: catalog.uuid('bench-company', (i % 40) + 1),
      companyName: `Company ${(i % 40) + 1}`,
      url: `https://site${i % 40}.example/section-${i}/page_${i}`,
      state: states[i % states.length],
      baseline: i % 4 === 0 ? null : { observationId: catalog.uuid('bench-observation', i + 1), capturedAt: '2026-01-02T10:00:00Z', retainedAt: '2026-01-02T10:00:00Z' },
      lastCheckedAt: i % 4 === 0 ? null : '2026-03-04T09:15:00Z',
      lastChangeAt: i % 6 === 0 ? '2026-02-20T14:40:00Z' : null,
    }));
    store().pages.set(organization, pages);
    return { count: pages.length };
  });
  app.control('monitoring/update', (body) => {
    const page = pagesOf(body.organization || 'org-a').find((p) => p.id === body.id);
    if (!page) return { error: 'no such page' };
    Object.assign(page, body.changes || {});
    return { page };
  });
  app.control('monitoring/settle', (body) => {
    for (const page of pagesOf(body.organization || 'org-a')) settle(page);
    return {};
  });
  app.control('monitoring/settle-after', (body) => {
    store().settleMs = Number(body.ms) || 0;
    return {};
  });
  app.control('monitoring/script', (body) => {
    const organization = body.organization || 'org-a';
    if (body.body === null || body.body === undefined) store().scripts.delete(organization);
    else store().scripts.set(organization, body.body);
    return {};
  });
  app.control('monitoring/list', (body, url) => ({
    pages: pagesOf(url.searchParams.get('organization') || body.organization || 'org-a'),
  }));
};
