'use strict';
// Companies and their websites: list (active or archived), create, get, rename, archive, restore,
// list and add websites, and the monitor actions (accepted and recorded, nothing else).
//
// Per organization the fake keeps its companies in list order (newest first) and each company's
// websites (newest first). With --seed demo, org-a and org-b start with the demo catalog's companies.
// Controls:
//   POST /__control/companies/manage {organization?, canManage}   canManage of the replies (default true)
//   POST /__control/companies/add    {organization?, company: {name, archivedAt?, websites?: [host]}}
//        answers {company}
//   GET  /__control/companies/monitor-actions   [{organization, companyId, monitorId, action, body}]
const crypto = require('node:crypto');
const catalog = require('../demo_catalog');

exports.register = (app) => {
  app.onReset(() => {
    app.state.companies = new Map();  // organization -> [company], newest first
    app.state.websites = new Map();  // company id -> [domain], newest first
    app.state.canManage = new Map();  // organization -> boolean
    app.state.monitorActions = [];
    if (app.seed === 'demo') seedDemo();
  });

  function seedDemo() {
    for (const c of [...catalog.companies].reverse()) {
      const record = {
        id: c.id,
        name: c.name,
        archivedAt: c.archived ? catalog.minutesAgo(60 * 24 * 3) : null,
        createdAt: c.createdAt,
        updatedAt: c.createdAt,
      };
      companiesOf(c.organization).push(record);
      app.state.websites.set(c.id, c.websites.map((w) => ({ host: w.host, associatedAt: c.createdAt })));
    }
    for (const list of app.state.companies.values()) list.sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  }

  function companiesOf(organization) {
    if (!app.state.companies.has(organization)) app.state.companies.set(organization, []);
    return app.state.companies.get(organization);
  }
  const canManage = (organization) => app.state.canManage.get(organization) ?? true;
  const notFound = (ctx) => ctx.send(404, { error: 'not_found', message: 'No such company.' });
  const invalid = (ctx, message) => ctx.send(400, { error: 'invalid', message });
  const body = (ctx) => {
    try {
      return ctx.json() || {};
    } catch {
      return {};
    }
  };
  // The company of the request's organization, or null after answering 404.
  const findCompany = (ctx, organization) => {
    const company = companiesOf(organization).find((c) => c.id === ctx.params.id);
    if (!company) notFound(ctx);
    return company || null;
  };
  const newCompany = (name, archivedAt = null) => {
    const now = new Date().toISOString();
    return { id: crypto.randomUUID(), name, archivedAt, createdAt: now, updatedAt: now };
  };
  // Accepts "acme.example", "https://www.Acme.example/path" and the like.
  const hostOf = (text) => {
    try {
      const url = new URL(/^[a-z][a-z0-9+.-]*:\/\//i.test(text) ? text : `https://${text}`);
      return url.hostname.toLowerCase().replace(/^www\./, '');
    } catch {
      return null;
    }
  };

  app.route('GET', '/v1/companies', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const archived = ctx.url.searchParams.get('archived') === 'true';
    const companies = companiesOf(organization).filter((c) => (c.archivedAt !== null) === archived);
    ctx.send(200, { companies, canManage: canManage(organization) });
  });

  app.route('POST', '/v1/companies', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const name = typeof body(ctx).name === 'string' ? body(ctx).name.trim() : '';
    if (!name) return invalid(ctx, 'Enter a company name.');
    if (name.length > 200) return invalid(ctx, 'The name is too long.');
    const company = newCompany(name);
    companiesOf(organization).unshift(company);
    app.state.websites.set(company.id, []);
    ctx.send(201, { company });
  });

  app.route('GET', '/v1/companies/:id', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const company = findCompany(ctx, organization);
    if (company) ctx.send(200, { company, canManage: canManage(organization) });
  });

  app.route('PATCH', '/v1/companies/:id', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const company = findCompany(ctx, organization);
    if (!company) return;
    const name = typeof body(ctx).name === 'string' ? body(ctx).name.trim() : '';
    if (!name) return invalid(ctx, 'Enter a company name.');
    company.name = name;
    company.updatedAt = new Date().toISOString();
    ctx.send(200, { company });
  });

  for (const action of ['archive', 'restore']) {
    app.route('POST', `/v1/companies/:id/${action}`, (ctx) => {
      const organization = app.requireOrganization(ctx);
      if (!organization) return;
      if (!canManage(organization)) return ctx.send(403, { error: 'forbidden', message: 'You cannot manage companies.' });
      const company = findCompany(ctx, organization);
      if (!company) return;
      const now = new Date().toISOString();
      company.archivedAt = action === 'archive' ? company.archivedAt || now : null;
      company.updatedAt = now;
      ctx.send(200, { company });
    });
  }

  app.route('GET', '/v1/companies/:id/domains', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const company = findCompany(ctx, organization);
    if (company) ctx.send(200, { domains: app.state.websites.get(company.id) || [] });
  });

  app.route('POST', '/v1/companies/:id/domains', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const company = findCompany(ctx, organization);
    if (!company) return;
    const text = typeof body(ctx).website === 'string' ? body(ctx).website.trim() : '';
    const host = text && hostOf(text);
    if (!host || !host.includes('.')) return invalid(ctx, 'Enter a website such as example.com.');
    const list = app.state.websites.get(company.id) || [];
    app.state.websites.set(company.id, list);
    let domain = list.find((d) => d.host === host);
    if (!domain) {
      domain = { host, associatedAt: new Date().toISOString() };
      list.unshift(domain);
    }
    ctx.send(201, { domain });
  });

  for (const action of ['pause', 'resume', 'archive', 'restore', 'correct-url', 'replace']) {
    app.route('POST', `/v1/companies/:id/monitors/:monitorId/${action}`, (ctx) => {
      const organization = app.requireOrganization(ctx);
      if (!organization) return;
      if (!findCompany(ctx, organization)) return;
      const request = body(ctx);
      if ((action === 'correct-url' || action === 'replace') && typeof request.url !== 'string') {
        return invalid(ctx, 'Enter a URL.');
      }
      app.state.monitorActions.push({ organization, companyId: ctx.params.id, monitorId: ctx.params.monitorId, action, body: request });
      ctx.send(204);
    });
  }

  app.control('companies/manage', (request) => {
    app.state.canManage.set(request.organization || 'org-a', request.canManage !== false);
    return {};
  });
  app.control('companies/add', (request) => {
    const organization = request.organization || 'org-a';
    const spec = request.company || {};
    const company = newCompany(spec.name || 'Acme', spec.archivedAt ?? null);
    companiesOf(organization).unshift(company);
    app.state.websites.set(company.id, (spec.websites || []).map((host) => ({ host, associatedAt: company.createdAt })));
    return { company };
  });
  app.control('companies/monitor-actions', () => app.state.monitorActions);
};
