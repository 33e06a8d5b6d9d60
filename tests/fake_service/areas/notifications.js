'use strict';
// Notifications: the list the bell and the poller read, mark one read, mark all read.
//
// Per organization the fake keeps its notices, newest first. Controls:
//   POST /__control/notifications/add    {organization?, notice} or {organization?, notices: [...]}
//        adds notices at the top (missing fields get defaults); answers {notices: [added...]}
//   POST /__control/notifications/script {organization?, body}
//        GET /v1/notifications then answers exactly `body` (a JSON value, or text sent as it is)
//        until the next reset or a script with body null
//   POST /__control/notifications/workspace {organization?, workspace}
//        the "x-quorvane-workspace" header for the organization (null: no header)
//   GET  /__control/notifications/list?organization=org-a   the organization's notices
const crypto = require('node:crypto');
const catalog = require('../demo_catalog');

exports.register = (app) => {
  app.onReset(() => {
    app.state.notifications = new Map();  // organization -> [notice], newest first
    app.state.notificationScripts = new Map();  // organization -> body
    app.state.notificationHeaders = new Map();  // organization -> workspace text or null
  });

  const listOf = (organization) => {
    if (!app.state.notifications.has(organization)) app.state.notifications.set(organization, []);
    return app.state.notifications.get(organization);
  };
  const workspaceHeader = (organization) => {
    const headers = app.state.notificationHeaders;
    const workspace = headers.has(organization) ? headers.get(organization) : app.workspaceOf(organization);
    return workspace ? { 'x-quorvane-workspace': workspace } : {};
  };
  const complete = (notice) => ({
    id: crypto.randomUUID(),
    kind: 'change',
    changeId: crypto.randomUUID(),
    companyName: 'Acme',
    canonicalUrl: 'https://acme.example/pricing',
    title: 'Pricing page changed',
    summary: 'New plans were added.',
    occurredAt: new Date().toISOString(),
    unread: true,
    ...notice,
  });

  app.route('GET', '/v1/notifications', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const headers = workspaceHeader(organization);
    if (app.state.notificationScripts.has(organization)) {
      const body = app.state.notificationScripts.get(organization);
      return ctx.send(200, typeof body === 'string' ? body : JSON.stringify(body), headers);
    }
    const limit = Math.max(1, Math.min(100, Number(ctx.url.searchParams.get('limit')) || 20));
    const offset = Math.max(0, Number(ctx.url.searchParams.get('offset')) || 0);
    const all = listOf(organization);
    ctx.send(200, {
      notifications: all.slice(offset, offset + limit),
      unreadCount: all.filter((n) => n.unread).length,
      limit,
      offset,
      hasMore: offset + limit < all.length,
    }, headers);
  });

  app.route('POST', '/v1/notifications/read-all', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    for (const n of listOf(organization)) n.unread = false;
    ctx.send(204);
  });

  app.route('POST', '/v1/notifications/:id/read', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const notice = listOf(organization).find((n) => n.id === ctx.params.id);
    if (!notice) return ctx.send(404, { error: 'not_found', message: 'No such notification.' });
    notice.unread = false;
    ctx.send(204);
  });

  // The demo's notices name changes of the demo catalog, so a click opens a real change.
  if (app.seed === 'demo') {
    app.onReset(() => {
      const [first, second, third] = catalog.changes;
      const about = (change) => ({
        changeId: change.id,
        companyName: change.page.company.name,
        canonicalUrl: change.page.url,
        occurredAt: change.createdAt,
      });
      listOf('org-a').push(
        complete({ ...about(first), title: 'Pricing page changed', summary: 'The Team plan now costs 49 a month.' }),
        complete({ ...about(second), kind: 'intelligence', title: 'Enterprise tier launched', summary: 'A new top tier with single sign-on.' }),
        complete({ ...about(third), title: 'Careers page updated', summary: 'Careers page updated', unread: false }),
      );
      listOf('org-b').push(
        complete({ title: 'Homepage headline changed', summary: 'The headline now leads with security.', companyName: 'Wingtip', canonicalUrl: 'https://wingtip.example/' }),
      );
    });
  }

  app.control('notifications/add', (body) => {
    const organization = body.organization || 'org-a';
    const added = (body.notices || [body.notice || {}]).map(complete);
    listOf(organization).unshift(...added);  // given in page order, newest first
    return { notices: added };
  });
  app.control('notifications/script', (body) => {
    const organization = body.organization || 'org-a';
    if (body.body === null || body.body === undefined) app.state.notificationScripts.delete(organization);
    else app.state.notificationScripts.set(organization, body.body);
    return {};
  });
  app.control('notifications/workspace', (body) => {
    app.state.notificationHeaders.set(body.organization || 'org-a', body.workspace ?? null);
    return {};
  });
  app.control('notifications/list', (body, url) => {
    return { notices: listOf(url.searchParams.get('organization') || body.organization || 'org-a') };
  });
};
