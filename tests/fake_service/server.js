'use strict';
// The fake Quorvane service and OAuth issuer for tests and `make demo`.
// Usage: node server.js [--port N] [--seed demo]
// Prints one line "listening http://127.0.0.1:PORT" once ready.
//
// Each area of the service is one file in areas/ that exports `register(app)`; app.route(method,
// pattern, handler) adds an endpoint, app.state holds the area's data. Tests steer the fake
// through /__control/*: POST /__control/<area>/<action> with a JSON body, GET /__control/log for
// the request log, POST /__control/reset to start over.
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const { URL } = require('node:url');

function createApp() {
  const routes = [];
  const controls = new Map();
  const app = {
    state: {},
    log: [],
    failures: [],  // {method, path, status, body, delayMs, held, times}
    held: [],  // replies waiting for POST /__control/release, oldest first
    resetters: [],
    route(method, pattern, handler) {
      routes.push({ method, pattern: compile(pattern), handler });
    },
    control(name, handler) {
      controls.set(name, handler);
    },
    onReset(fn) {
      app.resetters.push(fn);
      fn();
    },
    // Holds a reply back until a test releases it: "while the request is in flight" as an order
    // the test controls, not a delay that a busy machine can outlast.
    hold() {
      return new Promise((resolve) => app.held.push(resolve));
    },
  };

  function compile(pattern) {
    const names = [];
    const source = pattern.replace(/:[a-zA-Z_]+/g, (m) => {
      names.push(m.slice(1));
      return '([^/]+)';
    });
    return { regex: new RegExp('^' + source + '$'), names };
  }

  // Lets every held reply go on; answers how many there were.
  const releaseHeld = () => {
    const waiting = app.held.splice(0);
    for (const resume of waiting) resume();
    return { released: waiting.length };
  };
  app.control('release', releaseHeld);
  app.control('reset', () => {
    releaseHeld();
    app.log.length = 0;
    app.failures.length = 0;
    for (const fn of app.resetters) fn();
    return {};
  });
  app.control('log', () => app.log);

  // Organizations and their workspaces; bearer tokens name the organization they were issued for.
  // The issuer area registers the tokens it hands out; tests may register one directly.
  app.onReset(() => {
    app.tokens = new Map();  // access token -> { organization, expiresAt (ms) }
    app.workspaces = new Map([
      ['org-a', 'a1b2c3d4-0000-4000-8000-00000000000a'],
      ['org-b', 'b1b2c3d4-0000-4000-8000-00000000000b'],
    ]);
  });
  app.control('token', (body) => {
    app.tokens.set(body.token, { organization: body.organization || 'org-a', expiresAt: Infinity });
    return {};
  });
  // The organization of a request's bearer token, or null when it has none that is valid.
  app.organizationOf = (headers) => {
    const m = /^Bearer (.+)$/.exec(headers.authorization || '');
    const entry = m && app.tokens.get(m[1]);
    return entry && entry.expiresAt > Date.now() ? entry.organization : null;
  };
  app.workspaceOf = (organization) => app.workspaces.get(organization) || null;
  // Answers 401 and returns null when the request carries no valid token.
  app.requireOrganization = (ctx) => {
    const organization = app.organizationOf(ctx.headers);
    if (!organization) ctx.send(401, { error: 'unauthorized', message: 'Sign in again.' });
    return organization;
  };
  // Inject a failure: {method, path, status, body, delayMs, held, times, hang}
  app.control('fail', (body) => {
    app.failures.push({ times: 1, ...body });
    return {};
  });

  async function handle(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    const chunks = [];
    for await (const c of req) chunks.push(c);
    const raw = Buffer.concat(chunks);
    if (url.pathname.startsWith('/__control/')) {
      const name = url.pathname.slice('/__control/'.length);
      const handler = controls.get(name);
      if (!handler) return send(res, 404, { error: 'no such control' });
      let body = {};
      if (raw.length) body = JSON.parse(raw.toString('utf8'));
      return send(res, 200, (await handler(body, url)) ?? {});
    }
    const entry = {
      method: req.method,
      path: url.pathname,
      query: url.search,
      headers: req.headers,
      body: raw.toString('utf8'),
      at: Date.now(),
      status: null,  // the reply's, once it is sent
    };
    app.log.push(entry);
    res.once('finish', () => (entry.status = res.statusCode));

    const failure = app.failures.find(
      (f) => (!f.method || f.method === req.method) && (!f.path || f.path === url.pathname) && f.times > 0);
    if (failure) {
      failure.times -= 1;
      if (failure.held) await app.hold();
      if (failure.delayMs) await new Promise((r) => setTimeout(r, failure.delayMs));
      if (failure.hang) return;  // never answer
      if (failure.status) {
        const text = typeof failure.body === 'string' ? failure.body : JSON.stringify(failure.body ?? {});
        res.writeHead(failure.status, { 'content-type': 'application/json' });
        return res.end(text);
      }
    }

    for (const r of routes) {
      if (r.method !== req.method) continue;
      const m = r.pattern.regex.exec(url.pathname);
      if (!m) continue;
      const params = {};
      r.pattern.names.forEach((n, i) => (params[n] = decodeURIComponent(m[i + 1])));
      const ctx = { req, res, url, params, raw, headers: req.headers, send: (s, b, h) => send(res, s, b, h) };
      ctx.json = () => (raw.length ? JSON.parse(raw.toString('utf8')) : null);
      return r.handler(ctx);
    }
    send(res, 404, { error: 'not_found', message: 'No such endpoint.' });
  }

  app.server = http.createServer((req, res) => {
    handle(req, res).catch((e) => {
      if (!res.headersSent) send(res, 500, { error: 'fake_failure', message: String(e) });
    });
  });
  return app;
}

function send(res, status, body, headers = {}) {
  if (status === 204 || body === undefined) {
    res.writeHead(status, headers);
    return res.end();
  }
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, { 'content-type': 'application/json', ...headers });
  res.end(text);
}

function main() {
  const args = process.argv.slice(2);
  const port = Number(args[args.indexOf('--port') + 1] || 0) || 0;
  const app = createApp();
  app.seed = args.includes('--seed') ? args[args.indexOf('--seed') + 1] : null;
  const dir = path.join(__dirname, 'areas');
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.js')).sort()) {
    require(path.join(dir, file)).register(app);
  }
  app.server.listen(port, '127.0.0.1', () => {
    app.address = `http://127.0.0.1:${app.server.address().port}`;
    process.stdout.write(`listening ${app.address}\n`);
  });
}

module.exports = { createApp, send };
if (require.main === module) main();
