'use strict';
// Website discovery and the actions of a company website's panel:
//   GET/POST /v1/companies/:id/domains/:host/discovery            {discovery: Discovery|null}
//   POST     /v1/companies/:id/domains/:host/discovery/selections {pages: [url]} -> {pages: [DiscoveredPage]}
//   POST     /v1/companies/:id/domains/:host/baseline {page}       -> {queued, skipped}
//   POST     /v1/companies/:id/domains/:host/checks   {page}       -> {queued, skipped}
//
// A discovery keeps the addresses found on the website; whether each is monitored, and its state
// and captures, come from the monitoring area's store of pages, so both lists always agree.
// Discovering a website finds 45 pages. With --seed demo, org-a's websites of its first three
// companies start discovered.
// Controls:
//   POST /__control/discovery/set {organization?, companyId, host, urls: [url] | null}
//        sets the website's discovery (null: never discovered)
const catalog = require('../demo_catalog');

const sections = ['pricing', 'plans', 'product', 'features', 'enterprise', 'integrations', 'customers', 'blog',
  'docs', 'careers', 'security', 'about', 'news', 'partners', 'support'];
const kindOf = { pricing: 'pricing', plans: 'pricing', product: 'product', features: 'feature', enterprise: 'enterprise',
  integrations: 'integration', customers: 'case_study', blog: 'blog', news: 'announcement', docs: 'documentation',
  careers: 'careers' };

// The addresses a discovery of `host` finds: the root and three pages in each of 15 sections,
// less the root's own duplicate: 45 in all.
function foundUrls(host) {
  const urls = [{ url: `https://${host}/`, classification: 'homepage' }];
  for (const section of sections) {
    urls.push({ url: `https://${host}/${section}`, classification: kindOf[section] || 'other' });
    urls.push({ url: `https://${host}/${section}/overview`, classification: kindOf[section] || 'other' });
    urls.push({ url: `https://${host}/${section}/2026-update`, classification: kindOf[section] || 'other' });
  }
  return urls.slice(0, 45);
}

exports.register = (app) => {
  const keyOf = (organization, companyId, host) => `${organization}\n${companyId}\n${host}`;

  app.onReset(() => {
    app.state.discoveries = new Map();  // organization, company id and host -> record
    if (app.seed === 'demo') {
      for (const company of catalog.companies.slice(0, 3)) {
        for (const website of company.websites) {
          app.state.discoveries.set(keyOf(company.organization, company.id, website.host), discovered(website.host));
        }
      }
    }
  });

  function discovered(host, urls = foundUrls(host)) {
    return {
      host,
      requestedUrl: `https://${host}/`,
      finalUrl: `https://${host}/`,
      capturedAt: new Date().toISOString(),
      urls,
    };
  }

  const store = () => app.monitoringStore;
  const sitePages = (organization, companyId, host) =>
    store().pagesOf(organization).filter((p) => p.companyId === companyId && hostOf(p.url) === host);
  const hostOf = (url) => {
    try {
      return new URL(url).host;
    } catch {
      return '';
    }
  };

  function discoveredPage(page, classification) {
    return {
      url: page.url,
      classification: page.classification !== 'other' ? page.classification : classification,
      monitored: true,
      monitorId: page.id,
      state: page.companyArchived && page.state === 'active' ? 'paused' : page.state,
      baseline: page.baseline,
      latest: page.latest,
      lastCheckedAt: page.lastCheckedAt,
      lastResult: page.busy ? null : page.lastResult,
    };
  }

  // The discovery with each found address merged with its monitored page, then the monitored
  // pages of the website that the discovery did not find.
  function reply(organization, companyId, host) {
    const record = app.state.discoveries.get(keyOf(organization, companyId, host));
    const monitored = sitePages(organization, companyId, host);
    if (!record && monitored.length === 0) return { discovery: null };
    const byUrl = new Map(monitored.map((p) => [p.url, p]));
    const found = record ? record.urls : [];
    const pages = found.map(({ url, classification }) => {
      const page = byUrl.get(url);
      byUrl.delete(url);
      return page ? discoveredPage(page, classification)
        : { url, classification, monitored: false, monitorId: null, state: 'available', baseline: null, latest: null, lastCheckedAt: null, lastResult: null };
    });
    for (const page of byUrl.values()) pages.push(discoveredPage(page, page.classification));
    const base = record || discovered(host, []);
    return { discovery: { host: base.host, requestedUrl: base.requestedUrl, finalUrl: base.finalUrl, capturedAt: base.capturedAt, pages } };
  }

  const requestBody = (ctx) => {
    try {
      return ctx.json() || {};
    } catch {
      return {};
    }
  };
  const companyName = (organization, companyId) => {
    const list = (app.state.companies && app.state.companies.get(organization)) || [];
    const company = list.find((c) => c.id === companyId);
    return company ? company.name : 'Acme';
  };
  const route = (method, suffix, handler) =>
    app.route(method, `/v1/companies/:id/domains/:host${suffix}`, (ctx) => {
      const organization = app.requireOrganization(ctx);
      if (!organization) return;
      handler(ctx, organization, ctx.params.id, ctx.params.host);
    });

  route('GET', '/discovery', (ctx, organization, companyId, host) => ctx.send(200, reply(organization, companyId, host)));

  route('POST', '/discovery', (ctx, organization, companyId, host) => {
    app.state.discoveries.set(keyOf(organization, companyId, host), discovered(host));
    ctx.send(200, reply(organization, companyId, host));
  });

  route('POST', '/discovery/selections', (ctx, organization, companyId, host) => {
    const addresses = requestBody(ctx).pages;
    if (!Array.isArray(addresses) || addresses.length === 0) {
      return ctx.send(400, { error: 'invalid', message: 'Choose at least one page.' });
    }
    const record = app.state.discoveries.get(keyOf(organization, companyId, host));
    const known = new Map((record ? record.urls : []).map((u) => [u.url, u.classification]));
    const existing = new Set(sitePages(organization, companyId, host).map((p) => p.url));
    for (const url of addresses) {
      if (typeof url !== 'string' || existing.has(url) || hostOf(url) !== host) continue;
      existing.add(url);
      store().addPage(organization, { companyId, companyName: companyName(organization, companyId), url, host,
        classification: known.get(url) || 'other' });
    }
    const pages = reply(organization, companyId, host).discovery.pages.filter((p) => p.monitored);
    ctx.send(201, { pages });
  });

  for (const [suffix, action] of [['/baseline', 'baseline'], ['/checks', 'check']]) {
    route('POST', suffix, (ctx, organization, companyId, host) => {
      const address = requestBody(ctx).page;
      const page = sitePages(organization, companyId, host).find((p) => p.url === address);
      if (!page) return ctx.send(404, { error: 'not_found', message: 'This page is not monitored.' });
      const queued = store().queue(page, action);
      ctx.send(202, { queued: queued ? 1 : 0, skipped: queued ? 0 : 1 });
    });
  }

  app.control('discovery/set', (body) => {
    const key = keyOf(body.organization || 'org-a', body.companyId, body.host);
    if (body.urls === null) app.state.discoveries.delete(key);
    else app.state.discoveries.set(key, discovered(body.host, (body.urls || []).map((url) => ({ url, classification: 'other' }))));
    return {};
  });
};
