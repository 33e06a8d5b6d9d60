'use strict';
// The fake OAuth issuer: authorization page, token endpoint (authorization code with the S256
// proof key, refresh token) and revocation. Access tokens it issues are registered in app.tokens
// with their organization, so every other area answers per organization.
//
// Controls (POST /__control/oauth/<name>, JSON):
//   config   {accessLifetime, deny, organization, omitRefreshToken, rotateRefresh,
//             revokeStatus (200|204|400|"hang"), clientId}
//   grant    {refresh_token, organization}: a refresh token the issuer accepts (a saved sign-in)
//   script   {replies: [{status, body, delayMs, held, hang}]}: the next token replies, in order
//            (held: until POST /__control/release)
//   counters -> {authorize, token, exchange, refresh, revoke, denied, lastAuthorize, revoked, ...}
const crypto = require('node:crypto');

const SCOPE = 'profile email offline_access user:org:read';
const AUTHORIZE_PARAMS = ['response_type', 'client_id', 'redirect_uri', 'scope', 'state',
  'code_challenge', 'code_challenge_method'];

function token(prefix) {
  return prefix + crypto.randomBytes(24).toString('base64url');
}

function s256(verifier) {
  return crypto.createHash('sha256').update(verifier, 'ascii').digest('base64url');
}

function form(raw) {
  const params = new URLSearchParams(raw.toString('utf8'));
  const out = {};
  const names = [];
  for (const [k, v] of params) {
    names.push(k);
    out[k] = v;
  }
  out.__names = names;
  return out;
}

exports.register = (app) => {
  let st;
  app.onReset(() => {
    st = {
      config: {
        accessLifetime: 3600,
        deny: false,
        organization: 'org-a',
        omitRefreshToken: false,
        rotateRefresh: true,
        revokeStatus: 200,
        clientId: null,  // any client id unless set
      },
      codes: new Map(),     // code -> {clientId, redirectUri, challenge, organization, used}
      refresh: new Map(),   // refresh token -> {organization, revoked}
      script: [],
      counters: {
        authorize: 0, token: 0, exchange: 0, refresh: 0, revoke: 0, denied: 0,
        issuedAccess: [], issuedRefresh: [], issuedCodes: [], states: [], verifiers: [],
        revoked: [], lastAuthorize: null, lastAuthorizeQuery: null, lastToken: null,
        authorizeErrors: [],
      },
    };
  });

  app.control('oauth/config', (body) => {
    Object.assign(st.config, body);
    return st.config;
  });
  app.control('oauth/grant', (body) => {
    st.refresh.set(body.refresh_token, { organization: body.organization || 'org-a', revoked: false });
    return {};
  });
  app.control('oauth/script', (body) => {
    st.script.push(...(body.replies || []));
    return {};
  });
  app.control('oauth/counters', () => st.counters);

  app.route('GET', '/oauth/authorize', (ctx) => {
    st.counters.authorize += 1;
    const q = ctx.url.searchParams;
    const names = [...q.keys()];
    const p = Object.fromEntries(q);
    st.counters.lastAuthorize = p;
    st.counters.lastAuthorizeQuery = ctx.url.search;
    st.counters.states.push(p.state);
    const problems = [];
    if (names.join(',') !== AUTHORIZE_PARAMS.join(',')) problems.push('parameters: ' + names.join(','));
    if (p.response_type !== 'code') problems.push('response_type');
    if (st.config.clientId && p.client_id !== st.config.clientId) problems.push('client_id');
    if (!/^http:\/\/127\.0\.0\.1:\d+\/callback$/.test(p.redirect_uri || '')) problems.push('redirect_uri');
    if (p.scope !== SCOPE) problems.push('scope');
    if (!/^[A-Za-z0-9_-]{43}$/.test(p.state || '')) problems.push('state');
    if (!/^[A-Za-z0-9_-]{43}$/.test(p.code_challenge || '')) problems.push('code_challenge');
    if (p.code_challenge_method !== 'S256') problems.push('code_challenge_method');
    if (problems.length) {
      st.counters.authorizeErrors.push(problems);
      ctx.res.writeHead(400, { 'content-type': 'text/plain' });
      return ctx.res.end('bad authorization request: ' + problems.join('; '));
    }
    const target = new URL(p.redirect_uri);
    if (st.config.deny) {
      st.counters.denied += 1;
      target.searchParams.set('error', 'access_denied');
      target.searchParams.set('state', p.state);
    } else {
      const code = token('code-');
      st.codes.set(code, {
        clientId: p.client_id, redirectUri: p.redirect_uri, challenge: p.code_challenge,
        organization: st.config.organization, used: false,
      });
      st.counters.issuedCodes.push(code);
      target.searchParams.set('code', code);
      target.searchParams.set('state', p.state);
    }
    ctx.res.writeHead(302, { location: target.toString(), 'content-type': 'text/plain' });
    ctx.res.end('redirecting');
  });

  function issue(ctx, organization, oldRefresh) {
    const access = token('at-');
    const lifetime = st.config.accessLifetime;
    app.tokens.set(access, { organization, expiresAt: Date.now() + lifetime * 1000 });
    st.counters.issuedAccess.push(access);
    const reply = { access_token: access, token_type: 'Bearer', expires_in: lifetime };
    if (!st.config.omitRefreshToken) {
      let refresh = oldRefresh;
      if (!refresh || st.config.rotateRefresh) {
        refresh = token('rt-');
        st.refresh.set(refresh, { organization, revoked: false });
        st.counters.issuedRefresh.push(refresh);
        if (oldRefresh) st.refresh.get(oldRefresh).revoked = true;
      }
      reply.refresh_token = refresh;
    }
    ctx.send(200, reply, { 'cache-control': 'no-store' });
  }

  app.route('POST', '/oauth/token', async (ctx) => {
    st.counters.token += 1;
    const f = form(ctx.raw);
    st.counters.lastToken = { names: f.__names, grant_type: f.grant_type, client_id: f.client_id,
      redirect_uri: f.redirect_uri, contentType: ctx.headers['content-type'], accept: ctx.headers.accept };
    if (f.grant_type === 'authorization_code') st.counters.exchange += 1;
    if (f.grant_type === 'refresh_token') st.counters.refresh += 1;
    if (f.code_verifier) st.counters.verifiers.push(f.code_verifier);

    const scripted = st.script.shift();
    if (scripted) {
      if (scripted.held) await app.hold();
      if (scripted.delayMs) await new Promise((r) => setTimeout(r, scripted.delayMs));
      if (scripted.hang) return;
      if (scripted.status) {
        const text = typeof scripted.body === 'string' ? scripted.body : JSON.stringify(scripted.body ?? {});
        ctx.res.writeHead(scripted.status, { 'content-type': 'application/json' });
        return ctx.res.end(text);
      }
    }
    const invalidGrant = () => ctx.send(400, { error: 'invalid_grant', error_description: 'The grant is not valid.' });
    if (st.config.clientId && f.client_id !== st.config.clientId) return ctx.send(401, { error: 'invalid_client' });

    if (f.grant_type === 'authorization_code') {
      const entry = st.codes.get(f.code);
      if (!entry || entry.used) return invalidGrant();
      entry.used = true;
      if (entry.clientId !== f.client_id || entry.redirectUri !== f.redirect_uri) return invalidGrant();
      if (!f.code_verifier || s256(f.code_verifier) !== entry.challenge) return invalidGrant();
      return issue(ctx, entry.organization, null);
    }
    if (f.grant_type === 'refresh_token') {
      const entry = st.refresh.get(f.refresh_token);
      if (!entry || entry.revoked) return invalidGrant();
      return issue(ctx, entry.organization, f.refresh_token);
    }
    ctx.send(400, { error: 'unsupported_grant_type' });
  });

  app.route('POST', '/oauth/token/revoke', (ctx) => {
    st.counters.revoke += 1;
    const f = form(ctx.raw);
    st.counters.revoked.push({ names: f.__names, token: f.token, token_type_hint: f.token_type_hint,
      client_id: f.client_id });
    const status = st.config.revokeStatus;
    if (status === 'hang') return;
    const entry = st.refresh.get(f.token);
    if (entry && status >= 200 && status < 300) entry.revoked = true;
    if (status === 204) return ctx.send(204);
    if (status >= 400) return ctx.send(status, { error: 'invalid_request' });
    ctx.send(status, {});
  });
};
