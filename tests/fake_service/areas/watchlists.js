'use strict';
// Watchlists: named collections of a workspace's companies.
//   GET    /v1/watchlists                          {watchlists: [watchlist + memberCount]}, last updated first
//   POST   /v1/watchlists                          {name, description} -> 201 {watchlist}
//   GET    /v1/watchlists/:id                      {watchlist, members}, members in the order added
//   PATCH  /v1/watchlists/:id                      {name, description} -> {watchlist}
//   DELETE /v1/watchlists/:id                      204 (the companies stay)
//   POST   /v1/watchlists/:id/members              {companyId} -> 201 {member}; a member already there: 200 {member}
//   DELETE /v1/watchlists/:id/members/:companyId   204
// Member names come from the companies area (active companies of the same organization).
// With --seed demo, org-a starts with three watchlists of the demo catalog's companies.
// Controls:
//   GET /__control/watchlists/list?organization=org-a   the stored watchlists with their members
const crypto = require('node:crypto');
const catalog = require('../demo_catalog');

const demoLists = [
  ['Pricing rivals', 'Companies whose plans and prices we compare every week.', ['Northwind', 'Contoso', 'Litware']],
  ['Hiring signals', 'Careers pages that hint at new teams.', ['Lumière & Fils', 'Contoso']],
  ['Partners', null, ['東京ロボティクス 🤖']],
];

exports.register = (app) => {
  app.onReset(() => {
    app.state.watchlists = new Map();  // organization -> [{watchlist, members}]
    if (app.seed === 'demo') seedDemo();
  });

  function seedDemo() {
    demoLists.forEach(([name, description, companyNames], index) => {
      const at = catalog.minutesAgo(60 * 24 * (12 - index * 5));
      listsOf('org-a').push({
        watchlist: { id: catalog.uuid('watchlist', index + 1), name, description, createdAt: at, updatedAt: at },
        members: companyNames.map((companyName) => {
          const company = catalog.companies.find((c) => c.name === companyName);
          return { companyId: company.id, name: company.name, addedAt: at };
        }),
      });
    });
    listsOf('org-a').sort((a, b) => b.watchlist.updatedAt.localeCompare(a.watchlist.updatedAt));
  }

  function listsOf(organization) {
    if (!app.state.watchlists.has(organization)) app.state.watchlists.set(organization, []);
    return app.state.watchlists.get(organization);
  }
  const bodyOf = (ctx) => {
    try {
      const body = ctx.json();
      return body && typeof body === 'object' ? body : null;
    } catch {
      return null;
    }
  };
  const notFound = (ctx) => ctx.send(404, { error: 'not_found', message: 'This watchlist no longer exists.' });
  const findEntry = (ctx, organization) => {
    const entry = listsOf(organization).find((e) => e.watchlist.id === ctx.params.id);
    if (!entry) notFound(ctx);
    return entry || null;
  };
  // The fields of a create or edit, or null after answering 400.
  const fieldsOf = (ctx) => {
    const body = bodyOf(ctx);
    const name = body && typeof body.name === 'string' ? body.name.trim() : '';
    if (!name || name.length > 120) {
      ctx.send(400, { error: 'invalid_request', message: 'Enter a watchlist name of at most 120 characters.' });
      return null;
    }
    const description = body.description;
    if (description !== null && description !== undefined && (typeof description !== 'string' || description.length > 500)) {
      ctx.send(400, { error: 'invalid_request', message: 'The description can have at most 500 characters.' });
      return null;
    }
    return { name, description: description ? description : null };
  };
  const touch = (organization, entry) => {
    entry.watchlist.updatedAt = new Date().toISOString();
    const lists = listsOf(organization);
    lists.splice(lists.indexOf(entry), 1);
    lists.unshift(entry);
  };
  const activeCompany = (organization, companyId) => {
    const companies = app.state.companies ? app.state.companies.get(organization) || [] : [];
    return companies.find((c) => c.id === companyId && c.archivedAt === null) || null;
  };

  app.route('GET', '/v1/watchlists', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    ctx.send(200, {
      watchlists: listsOf(organization).map((e) => ({ ...e.watchlist, memberCount: e.members.length })),
    });
  });

  app.route('POST', '/v1/watchlists', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const fields = fieldsOf(ctx);
    if (!fields) return;
    const now = new Date().toISOString();
    const watchlist = { id: crypto.randomUUID(), ...fields, createdAt: now, updatedAt: now };
    listsOf(organization).unshift({ watchlist, members: [] });
    ctx.send(201, { watchlist });
  });

  app.route('GET', '/v1/watchlists/:id', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const entry = findEntry(ctx, organization);
    if (entry) ctx.send(200, { watchlist: entry.watchlist, members: entry.members });
  });

  app.route('PATCH', '/v1/watchlists/:id', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const entry = findEntry(ctx, organization);
    if (!entry) return;
    const fields = fieldsOf(ctx);
    if (!fields) return;
    Object.assign(entry.watchlist, fields);
    touch(organization, entry);
    ctx.send(200, { watchlist: entry.watchlist });
  });

  app.route('DELETE', '/v1/watchlists/:id', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const entry = findEntry(ctx, organization);
    if (!entry) return;
    const lists = listsOf(organization);
    lists.splice(lists.indexOf(entry), 1);
    ctx.send(204);
  });

  app.route('POST', '/v1/watchlists/:id/members', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const entry = findEntry(ctx, organization);
    if (!entry) return;
    const body = bodyOf(ctx);
    const company = body && typeof body.companyId === 'string' ? activeCompany(organization, body.companyId) : null;
    if (!company) return ctx.send(404, { error: 'not_found', message: 'That company is not active in this workspace.' });
    const existing = entry.members.find((m) => m.companyId === company.id);
    if (existing) return ctx.send(200, { member: existing });
    const member = { companyId: company.id, name: company.name, addedAt: new Date().toISOString() };
    entry.members.push(member);
    touch(organization, entry);
    ctx.send(201, { member });
  });

  app.route('DELETE', '/v1/watchlists/:id/members/:companyId', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const entry = findEntry(ctx, organization);
    if (!entry) return;
    const at = entry.members.findIndex((m) => m.companyId === ctx.params.companyId);
    if (at < 0) return ctx.send(404, { error: 'not_found', message: 'That company is not in this watchlist.' });
    entry.members.splice(at, 1);
    touch(organization, entry);
    ctx.send(204);
  });

  app.control('watchlists/list', (body, url) =>
    listsOf(url.searchParams.get('organization') || body.organization || 'org-a').map((e) => ({ ...e.watchlist, members: e.members })));
};
