'use strict';
// Geographic capture: the add-on's quota, the capture countries, schedules per monitored page,
// capture jobs and their evidence.
//
// Per organization the fake keeps a quota, whether the user may manage, schedules and jobs
// (newest first). Each GET of a page's panel data moves that page's jobs one step on:
// queued -> processing -> completed (with evidence), so a panel that polls sees a job finish.
// A job queued for the country "XF" fails instead of completing.
// Controls:
//   POST /__control/geographic/quota  {organization?, quota}        replaces keys of the quota
//   POST /__control/geographic/access {organization?, canManage}
//   POST /__control/geographic/jobs   {organization?, jobs: [...]}  adds jobs (defaults filled)
//   GET  /__control/geographic/state?organization=org-a            quota, schedules and jobs
// The monitoring history area reads `app.geographicJobsOf(organization)` for its captures.
const crypto = require('node:crypto');
const zlib = require('node:zlib');
const catalog = require('../demo_catalog');

const countries = [
  { code: 'US', name: 'United States' },
  { code: 'GB', name: 'United Kingdom' },
  { code: 'DE', name: 'Germany' },
  { code: 'FR', name: 'France' },
  { code: 'JP', name: 'Japan' },
  { code: 'BR', name: 'Brazil' },
];
const hour = 3600000;

// A small striped PNG, so evidence screenshots are real images.
function stripedPng(width, height, seed) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    const band = Math.floor(y / 40) % 2;
    for (let x = 0; x < width; x++) {
      const o = 1 + x * 3;
      row[o] = band ? 210 : 40 + (seed % 60);
      row[o + 1] = band ? 186 : 60;
      row[o + 2] = band ? 151 : 80 + (x % 100);
    }
    rows.push(row);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

exports.stripedPng = stripedPng;

exports.register = (app) => {
  const urlOf = (monitorId) => catalog.pages.find((p) => p.monitorId === monitorId)?.url ?? `https://pages.example/${monitorId}`;
  const nameOf = (code) => countries.find((c) => c.code === code)?.name ?? code;

  const defaultQuota = (organization) =>
    organization === 'org-b'
      ? { addonKey: null, status: 'none', allowance: 0, used: 0, remaining: 0, enabled: false, retentionDays: null, planIntervalMs: null }
      : { addonKey: 'geo_plus', status: 'active', allowance: 500, used: 120, remaining: 380, enabled: true, retentionDays: 90, planIntervalMs: 6 * hour };

  const job = (fields) => ({
    id: crypto.randomUUID(),
    monitorId: '',
    url: urlOf(fields.monitorId),
    country: 'DE',
    status: 'queued',
    message: null,
    trigger: 'manual',
    outcome: null,
    changeId: null,
    capturedAt: null,
    observedCountry: null,
    evidenceAvailable: false,
    createdAt: new Date().toISOString(),
    ...fields,
  });

  function seedDemo(organization, entry) {
    const pages = catalog.pages.filter((p) => p.company.organization === organization && !p.company.archived);
    const [first, second, third] = pages;
    entry.schedules.push(
      { id: catalog.uuid('geo-schedule', 1), monitorId: first.monitorId, country: 'DE', intervalMs: 12 * hour, enabled: true,
        nextRunAt: new Date(Date.now() + 3 * hour).toISOString(), lastEnqueuedAt: catalog.minutesAgo(540), lastCompletedAt: catalog.minutesAgo(535) },
      { id: catalog.uuid('geo-schedule', 2), monitorId: first.monitorId, country: 'JP', intervalMs: 6 * hour, enabled: false,
        nextRunAt: null, lastEnqueuedAt: catalog.minutesAgo(3000), lastCompletedAt: catalog.minutesAgo(2990) },
      { id: catalog.uuid('geo-schedule', 3), monitorId: second.monitorId, country: 'GB', intervalMs: 24 * hour, enabled: true,
        nextRunAt: new Date(Date.now() + 20 * hour).toISOString(), lastEnqueuedAt: null, lastCompletedAt: null },
    );
    const done = (n, monitorId, country, minutes, extra = {}) =>
      job({ id: catalog.uuid('geo-job', n), monitorId, country, status: 'completed', trigger: 'scheduled', outcome: 'unchanged',
        capturedAt: catalog.minutesAgo(minutes), observedCountry: country, evidenceAvailable: true, createdAt: catalog.minutesAgo(minutes + 1), ...extra });
    const change = catalog.changes.find((c) => c.page.monitorId === first.monitorId);
    entry.jobs.push(
      done(1, first.monitorId, 'DE', 540, { outcome: 'retained', changeId: change ? change.id : null, message: 'Prices differ from the baseline.' }),
      job({ id: catalog.uuid('geo-job', 2), monitorId: first.monitorId, country: 'BR', status: 'failed', message: 'The page did not answer from this country.', createdAt: catalog.minutesAgo(900) }),
      done(3, first.monitorId, 'JP', 2990),
      done(4, first.monitorId, 'DE', 1260, { trigger: 'manual' }),
      done(5, first.monitorId, 'DE', 4000, { outcome: 'baseline' }),
      done(6, second.monitorId, 'GB', 700),
      done(7, third.monitorId, 'US', 300, { trigger: 'manual', outcome: 'baseline' }),
    );
    // Daily schedules on six more pages, each with the captures of its last nine days (newest
    // first), so the reports list a realistic number of captures.
    const daily = [[4, 'FR'], [8, 'JP'], [10, 'DE'], [13, 'BR'], [17, 'GB'], [21, 'US']];
    daily.forEach(([pageIndex, country], s) => {
      const { monitorId } = pages[pageIndex];
      entry.schedules.push({ id: catalog.uuid('geo-schedule', 10 + s), monitorId, country, intervalMs: 24 * hour, enabled: true,
        nextRunAt: new Date(Date.now() + (5 + s) * hour).toISOString(), lastEnqueuedAt: catalog.minutesAgo(60 * (19 - s)), lastCompletedAt: catalog.minutesAgo(60 * (19 - s) - 4) });
      for (let day = 0; day < 9; day++) {
        const n = 100 + s * 10 + day;
        const minutes = 60 * (19 - s) - 4 + day * 24 * 60;
        entry.jobs.push(day % 4 === 3
          ? job({ id: catalog.uuid('geo-job', n), monitorId, country, status: 'failed', trigger: 'scheduled', message: 'The page did not answer from this country within 60 seconds.', createdAt: catalog.minutesAgo(minutes + 1) })
          : done(n, monitorId, country, minutes, day % 3 === 1 ? { outcome: 'retained', message: `Prices shown in the local currency (${country === 'JP' ? '¥' : country === 'GB' ? '£' : country === 'BR' ? 'R$' : '€'}) differ from the baseline.` } : {}));
      }
    });
    entry.jobs.sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  }

  app.onReset(() => {
    app.state.geographic = new Map();  // organization -> {quota, canManage, schedules, jobs}
  });

  const stateOf = (organization) => {
    if (!app.state.geographic.has(organization)) {
      const entry = { quota: defaultQuota(organization), canManage: true, schedules: [], jobs: [] };
      if (app.seed === 'demo') seedDemo(organization, entry);
      app.state.geographic.set(organization, entry);
    }
    return app.state.geographic.get(organization);
  };
  app.geographicJobsOf = (organization) => stateOf(organization).jobs;
  app.geographicCountryName = nameOf;

  const advance = (entry) => {
    if (entry.status === 'queued') entry.status = 'processing';
    else if (entry.status === 'processing' && entry.country === 'XF') {
      Object.assign(entry, { status: 'failed', message: 'The capture location did not answer.' });
    } else if (entry.status === 'processing') {
      Object.assign(entry, {
        status: 'completed', outcome: 'baseline', capturedAt: new Date().toISOString(),
        observedCountry: entry.country, evidenceAvailable: true, message: null,
      });
    }
  };
  const estimate = (schedules) =>
    Math.round(schedules.filter((s) => s.enabled && s.intervalMs).reduce((sum, s) => sum + (30 * 24 * hour) / s.intervalMs, 0));

  app.route('GET', '/v1/geographic-captures/status', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (organization) ctx.send(200, stateOf(organization).quota);
  });

  app.route('GET', '/v1/geographic-captures', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const monitorId = ctx.url.searchParams.get('monitorId') || '';
    const entry = stateOf(organization);
    const jobs = entry.jobs.filter((j) => j.monitorId === monitorId);
    for (const j of jobs) advance(j);
    const schedules = entry.schedules.filter((s) => s.monitorId === monitorId);
    ctx.send(200, {
      quota: entry.quota,
      canManage: entry.canManage,
      countries,
      schedules,
      estimatedMonthlyCaptures: estimate(schedules),
      jobs: jobs.map(({ createdAt, ...rest }) => rest),
    });
  });

  app.route('POST', '/v1/geographic-captures', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const body = ctx.json() || {};
    const entry = stateOf(organization);
    if (!entry.quota.enabled) return ctx.send(403, { error: 'addon_required', message: 'Geographic Capture is not enabled for this organization.' });
    if (!body.monitorId || !(countries.some((c) => c.code === body.country) || body.country === 'XF')) {
      return ctx.send(400, { error: 'invalid_request', message: 'Choose a capture location.' });
    }
    if (entry.jobs.some((j) => j.monitorId === body.monitorId && j.country === body.country && ['queued', 'processing'].includes(j.status))) {
      return ctx.send(429, { error: 'rate_limited', message: 'A capture from this country is already running.' });
    }
    entry.jobs.unshift(job({ monitorId: body.monitorId, country: body.country }));
    entry.quota.used += 1;
    entry.quota.remaining = Math.max(0, entry.quota.remaining - 1);
    ctx.send(202, { message: `Capture from ${nameOf(body.country)} queued.` });
  });

  app.route('PUT', '/v1/geographic-schedules', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const body = ctx.json() || {};
    const entry = stateOf(organization);
    if (!body.monitorId || !countries.some((c) => c.code === body.country)) {
      return ctx.send(400, { error: 'invalid_request', message: 'Choose a capture location.' });
    }
    let schedule = entry.schedules.find((s) => s.monitorId === body.monitorId && s.country === body.country);
    if (!schedule) {
      schedule = { id: crypto.randomUUID(), monitorId: body.monitorId, country: body.country, lastEnqueuedAt: null, lastCompletedAt: null };
      entry.schedules.push(schedule);
    }
    Object.assign(schedule, {
      intervalMs: body.intervalMs ?? null,
      enabled: body.enabled === true,
      nextRunAt: body.enabled === true && body.intervalMs ? new Date(Date.now() + body.intervalMs).toISOString() : null,
    });
    ctx.send(200, { schedule });
  });

  app.route('DELETE', '/v1/geographic-schedules/:id', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const entry = stateOf(organization);
    const monitorId = ctx.url.searchParams.get('monitorId');
    const index = entry.schedules.findIndex((s) => s.id === ctx.params.id && s.monitorId === monitorId);
    if (index < 0) return ctx.send(404, { error: 'not_found', message: 'No such schedule.' });
    entry.schedules.splice(index, 1);
    ctx.send(204);
  });

  const artifactTypes = {
    screenshot: 'image/png',
    rendered_text: 'text/plain; charset=utf-8',
    replayable_source: 'text/html; charset=utf-8',
    structured_extraction: 'application/json',
  };
  app.route('GET', '/v1/geographic-captures/:id/artifacts/:kind', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    const found = stateOf(organization).jobs.find((j) => j.id === ctx.params.id);
    const type = artifactTypes[ctx.params.kind];
    if (!found || !found.evidenceAvailable || !type) return ctx.send(404, { error: 'not_found', message: 'No such evidence.' });
    const bodies = {
      screenshot: () => stripedPng(480, 320, found.country.charCodeAt(0)),
      rendered_text: () => `Captured from ${nameOf(found.country)}\n${found.url}\n`,
      replayable_source: () => `<!doctype html><title>${found.url}</title><p>Captured from ${found.country}</p>`,
      structured_extraction: () => JSON.stringify({ url: found.url, country: found.country, prices: [] }),
    };
    ctx.res.writeHead(200, { 'content-type': type });
    ctx.res.end(bodies[ctx.params.kind]());
  });

  app.control('geographic/quota', (body) => {
    Object.assign(stateOf(body.organization || 'org-a').quota, body.quota || {});
    return {};
  });
  app.control('geographic/access', (body) => {
    stateOf(body.organization || 'org-a').canManage = body.canManage !== false;
    return {};
  });
  app.control('geographic/jobs', (body) => {
    const added = (body.jobs || []).map(job);
    stateOf(body.organization || 'org-a').jobs.unshift(...added);
    return { jobs: added };
  });
  app.control('geographic/state', (body, url) => {
    const { quota, schedules, jobs } = stateOf(url.searchParams.get('organization') || body.organization || 'org-a');
    return { quota, schedules, jobs };
  });
};
