'use strict';
// E-mail notification preferences: one record per organization, {changes, intelligence}.
//   GET /v1/notification-preferences    the record (both false until set; demo: changes on)
//   PUT /v1/notification-preferences    {changes, intelligence}, both booleans; answers 204
// Controls:
//   GET /__control/email_preferences/get?organization=org-a   the stored record
exports.register = (app) => {
  app.onReset(() => {
    app.state.emailPreferences = new Map();  // organization -> {changes, intelligence}
    if (app.seed === 'demo') app.state.emailPreferences.set('org-a', { changes: true, intelligence: false });
  });
  const recordOf = (organization) => app.state.emailPreferences.get(organization) || { changes: false, intelligence: false };

  app.route('GET', '/v1/notification-preferences', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    ctx.send(200, recordOf(organization));
  });

  app.route('PUT', '/v1/notification-preferences', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    let body = null;
    try {
      body = ctx.json();
    } catch {
      // answered below
    }
    if (!body || typeof body.changes !== 'boolean' || typeof body.intelligence !== 'boolean')
      return ctx.send(400, { error: 'invalid_request', message: 'Both choices must be true or false.' });
    app.state.emailPreferences.set(organization, { changes: body.changes, intelligence: body.intelligence });
    ctx.send(204);
  });

  app.control('email_preferences/get', (body, url) => recordOf(url.searchParams.get('organization') || body.organization || 'org-a'));
};
