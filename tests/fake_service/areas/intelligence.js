'use strict';
// The intelligence feed: every reading of the organization's changes, newest first, at most
// `limit` of them. Readings come from the changes area.
exports.register = (app) => {
  app.route('GET', '/v1/intelligence', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const limit = Number(ctx.url.searchParams.get('limit'));
    const size = Number.isInteger(limit) && limit >= 1 && limit <= 100 ? limit : 20;
    const events = (app.state.changes || [])
      .filter((c) => c.organization === organization)
      .flatMap((c) => c.detail.intelligence.events)
      .sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
    ctx.send(200, { events: events.slice(0, size), limit: size });
  });
};
