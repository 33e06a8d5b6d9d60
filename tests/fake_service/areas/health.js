'use strict';
// A trivial endpoint so that a started fake can be checked for life.
exports.register = (app) => {
  app.route('GET', '/v1/health', (ctx) => ctx.send(200, { ok: true }));
};
