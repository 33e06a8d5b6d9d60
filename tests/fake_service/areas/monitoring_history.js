'use strict';
// Monitoring history: the attempts (baselines and checks) of an organization's pages and the
// captures of one monitored page, paged and filtered.
//
// Captures of a page are its standard captures plus the geographic area's jobs for it, newest
// first, so a job queued from the geographic panel shows up in the page's history.
// Controls:
//   POST /__control/monitoring_history/attempts {organization?, attempts: [...]}  adds attempts at
//        the top (defaults filled); answers {attempts}
//   POST /__control/monitoring_history/captures {organization?, captures: [...]} adds standard or
//        geographic captures (defaults filled); answers {captures}
const crypto = require('node:crypto');
const catalog = require('../demo_catalog');

const outcomes = ['unchanged', 'retained', 'baseline', 'discarded'];

exports.register = (app) => {
  app.onReset(() => {
    app.state.monitoringHistory = new Map();  // organization -> {attempts, captures}
  });

  const attempt = (fields) => {
    const url = fields.url ?? 'https://northwind.example/pricing';
    let host = '';
    try {
      host = new URL(url).host;
    } catch {
      host = '';
    }
    return {
      id: crypto.randomUUID(), url, host, trigger: 'scheduled', action: 'check', status: 'completed',
      outcome: 'unchanged', startedAt: new Date().toISOString(), finishedAt: new Date().toISOString(),
      durationMs: 1840, errorCode: null, errorMessage: null, observationId: null, changeId: null, backfilled: false,
      ...fields,
    };
  };
  const capture = (fields) => ({
    id: crypto.randomUUID(), kind: 'standard', subscriptionId: '', occurredAt: new Date().toISOString(),
    status: 'completed', country: null, message: null, url: 'https://northwind.example/pricing', trigger: 'scheduled',
    action: 'check', outcome: 'unchanged', observationId: null, changeId: null, errorCode: null,
    finishedAt: new Date().toISOString(), durationMs: 2100, backfilled: false, evidenceAvailable: true,
    ...fields,
  });

  function seedDemo(organization, entry) {
    const pages = catalog.pages.filter((p) => p.company.organization === organization && !p.company.archived);
    const changesOf = (monitorId) => catalog.changes.filter((c) => c.page.monitorId === monitorId);
    let n = 0;
    // Forty attempts over the last days, across the organization's pages.
    for (let i = 0; i < 40; i++) {
      const page = pages[(i * 3) % pages.length];
      const minutes = 12 + i * 95;
      const failed = i % 9 === 4;
      const skipped = i % 13 === 7;
      const change = i % 6 === 1 ? changesOf(page.monitorId)[0] : undefined;
      entry.attempts.push(attempt({
        id: catalog.uuid('attempt', ++n), url: page.url, trigger: i % 4 === 0 ? 'manual' : 'scheduled',
        action: i === 39 ? 'baseline' : 'check',
        status: i === 0 ? 'processing' : failed ? 'failed' : skipped ? 'skipped' : 'completed',
        outcome: i === 0 || failed || skipped ? null : change ? 'retained' : i === 39 ? 'baseline' : i % 11 === 3 ? 'discarded' : 'unchanged',
        startedAt: catalog.minutesAgo(minutes), finishedAt: i === 0 ? null : catalog.minutesAgo(minutes - 1),
        durationMs: i === 0 ? null : 640 + ((i * 977) % 9000), errorCode: failed ? 'fetch_timeout' : null,
        errorMessage: failed ? 'The page did not answer within 30 seconds.' : null,
        observationId: i === 0 || failed || skipped ? null : change ? change.afterObservationId : catalog.uuid('observation', 500 + i),
        changeId: change ? change.id : null, backfilled: i === 8,
      }));
    }
    // Standard captures: thirty for the first page (two pages of history), a few for the others.
    pages.forEach((page, p) => {
      const count = p === 0 ? 30 : 4;
      const change = changesOf(page.monitorId)[0];
      for (let i = 0; i < count; i++) {
        const minutes = 30 + i * 360 + p * 7;
        const retained = change && i === 2;
        entry.captures.push(capture({
          id: catalog.uuid('capture', ++n), subscriptionId: page.monitorId, url: page.url, occurredAt: catalog.minutesAgo(minutes),
          status: i === 5 ? 'failed' : 'completed', trigger: i % 5 === 0 ? 'manual' : 'scheduled',
          action: i === count - 1 ? 'baseline' : 'check',
          outcome: i === 5 ? null : retained ? 'retained' : i === count - 1 ? 'baseline' : outcomes[i % 7 === 3 ? 3 : 0],
          message: i === 5 ? 'The page answered with status 503.' : null, errorCode: i === 5 ? 'http_503' : null,
          observationId: i === 5 ? null : retained ? change.afterObservationId : catalog.uuid('observation', 1000 + n),
          changeId: retained ? change.id : null, finishedAt: catalog.minutesAgo(minutes - 1),
          durationMs: 800 + ((i * 1327) % 7000), backfilled: i === 7, evidenceAvailable: i !== 5,
        }));
      }
    });
  }

  const stateOf = (organization) => {
    if (!app.state.monitoringHistory.has(organization)) {
      const entry = { attempts: [], captures: [] };
      if (app.seed === 'demo') seedDemo(organization, entry);
      app.state.monitoringHistory.set(organization, entry);
    }
    return app.state.monitoringHistory.get(organization);
  };

  const paging = (url) => ({
    limit: Math.max(1, Math.min(100, Number(url.searchParams.get('limit')) || 25)),
    offset: Math.max(0, Number(url.searchParams.get('offset')) || 0),
  });

  app.route('GET', '/v1/monitoring/attempts', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const q = ctx.url.searchParams;
    const { limit, offset } = paging(ctx.url);
    const all = stateOf(organization).attempts.filter((a) =>
      (!q.get('subscriptionId') || a.subscriptionId === q.get('subscriptionId')) &&
      (!q.get('trigger') || a.trigger === q.get('trigger')) &&
      (!q.get('status') || a.status === q.get('status')));
    ctx.send(200, {
      attempts: all.slice(offset, offset + limit).map(({ subscriptionId, ...rest }) => rest),
      limit, offset, hasMore: offset + limit < all.length,
    });
  });

  // A geographic job as the capture list shows it.
  const fromJob = (job) => ({
    id: job.id, kind: 'geographic', subscriptionId: job.monitorId, occurredAt: job.capturedAt ?? job.createdAt,
    status: job.status, country: job.country, message: job.message, url: job.url, trigger: job.trigger ?? null,
    action: null, outcome: job.outcome ?? null, observationId: null, changeId: job.changeId ?? null, errorCode: null,
    finishedAt: job.capturedAt, durationMs: null, backfilled: false, evidenceAvailable: job.evidenceAvailable,
  });

  app.route('GET', '/v1/monitoring/captures', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const q = ctx.url.searchParams;
    const subscriptionId = q.get('subscriptionId');
    if (!subscriptionId) return ctx.send(400, { error: 'invalid_request', message: 'subscriptionId is required.' });
    const jobs = app.geographicJobsOf ? app.geographicJobsOf(organization) : [];
    const ofPage = [
      ...stateOf(organization).captures.filter((c) => c.subscriptionId === subscriptionId),
      ...jobs.filter((j) => j.monitorId === subscriptionId).map(fromJob),
    ].sort((a, b) => (a.occurredAt < b.occurredAt ? 1 : a.occurredAt > b.occurredAt ? -1 : 0));
    const countries = [...new Set(ofPage.filter((c) => c.country).map((c) => c.country))].sort();
    const all = ofPage.filter((c) =>
      (!q.get('kind') || c.kind === q.get('kind')) && (!q.get('country') || c.country === q.get('country')));
    const { limit, offset } = paging(ctx.url);
    ctx.send(200, {
      captures: all.slice(offset, offset + limit).map(({ subscriptionId: _, ...rest }) => rest),
      countries, limit, offset, hasMore: offset + limit < all.length,
    });
  });

  app.control('monitoring_history/attempts', (body) => {
    const added = (body.attempts || []).map(attempt);
    stateOf(body.organization || 'org-a').attempts.unshift(...added);
    return { attempts: added };
  });
  app.control('monitoring_history/captures', (body) => {
    const added = (body.captures || []).map(capture);
    stateOf(body.organization || 'org-a').captures.unshift(...added);
    return { captures: added };
  });
};
