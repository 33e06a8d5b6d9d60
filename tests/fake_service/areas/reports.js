'use strict';
// Reports: GET /v1/reports for a preset (7, 30, 90 days) or a custom range of local dates, all
// companies or one, as JSON or (format=csv) as a CSV file. The fake computes each report from the
// organization's retained changes and geographic captures; `buildReport` is shared with the
// schedules area, whose runs carry the same document.
//
// With --seed demo, org-a starts with the demo catalog's changes and the readings stored for
// them. The geographic captures are the geographic area's jobs (so their evidence downloads), plus
// any added here. Controls:
//   POST /__control/reports/add     {organization?, changes?: [change], captures?: [capture]}
//        adds records (missing fields get defaults; `companyIds` names the companies covered)
//   POST /__control/reports/script  {organization?, body}   GET /v1/reports answers exactly `body`
//        (JSON value, or text as it is) until reset or a script with body null
//   POST /__control/reports/limit   {limit}   rows a cut list keeps (default 100)
const crypto = require('node:crypto');
const catalog = require('../demo_catalog');
const { readingsOf } = require('../demo_readings');

const dayMs = 86400000;
const pad = (n) => String(n).padStart(2, '0');
const dateText = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
// The local calendar date of an instant for a client `offsetMinutes` (UTC minus local) away.
const localDate = (ms, offsetMinutes) => dateText(new Date(ms - offsetMinutes * 60000));
const validDate = (text) => /^\d{4}-\d{2}-\d{2}$/.test(text || '') && !Number.isNaN(Date.parse(`${text}T00:00:00Z`));
const labelOf = (text) =>
  new Date(`${text}T00:00:00Z`).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric', timeZone: 'UTC' });

const companyRefs = (organization, ids) =>
  catalog.companies.filter((c) => c.organization === organization && ids.includes(c.id)).map((c) => ({ id: c.id, name: c.name }));

// The catalog's changes as the report reads them, each with the readings its analysis stored.
function demoRecords() {
  const changes = catalog.changes.map((change, i) => {
    const companies = [{ id: change.page.company.id, name: change.page.company.name }];
    const findings = readingsOf(change, i).map(({ createdAt: _, ...finding }) => finding);
    const facets = i % 4 === 1 ? ['http_status', 'text'] : i % 5 === 2 ? ['text', 'final_url'] : ['text'];
    return {
      id: change.id,
      createdAt: change.createdAt,
      canonicalUrl: change.page.url,
      companies,
      facets,
      category: findings[0]?.category ?? null,
      importance: findings[0]?.importance ?? null,
      title: findings[0]?.title ?? null,
      findings,
      beforeObservationId: change.beforeObservationId,
      afterObservationId: change.afterObservationId,
      beforeHttpStatus: 200,
      afterHttpStatus: facets.includes('http_status') ? 404 : 200,
      evidenceAvailable: i < 70,
    };
  });
  return { changes, captures: [] };
}

// The report of one organization for [from, to] (local dates) and an optional company.
function buildReport({ organization, records, from, to, offsetMinutes, companyId, periodLabel, limit = 100 }) {
  const company = companyId
    ? catalog.companies.find((c) => c.id === companyId && c.organization === organization)
      ?? (records.companies || []).find((c) => c.id === companyId)
    : null;
  const inRange = (at) => {
    const day = localDate(Date.parse(at), offsetMinutes);
    return day >= from && day <= to;
  };
  const forCompany = (ids) => !companyId || ids.includes(companyId);
  const changes = records.changes
    .filter((c) => inRange(c.createdAt) && forCompany(c.companies.map((x) => x.id)))
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  const captures = records.captures.filter((c) => inRange(c.createdAt) && forCompany([c.companyId]));
  const intelligence = changes.flatMap((change) =>
    change.findings.map((f) => ({
      id: f.id,
      createdAt: change.createdAt,
      changeId: change.id,
      canonicalUrl: change.canonicalUrl,
      companies: change.companies,
      category: f.category,
      importance: f.importance,
      title: f.title,
      summary: f.summary,
      analysis: f.analysis,
      confidence: f.confidence,
      deterministic: f.deterministic,
    })),
  );
  const days = [];
  const start = Date.parse(`${from}T00:00:00Z`);
  const pageCount = catalog.pages.filter((p) => p.company.organization === organization && (!companyId || p.company.id === companyId)).length;
  for (let ms = start; dateText(new Date(ms)) <= to; ms += dayMs) {
    const date = dateText(new Date(ms));
    const dayChanges = changes.filter((c) => localDate(Date.parse(c.createdAt), offsetMinutes) === date).length;
    const checks = records.seeded ? pageCount * 4 + ((ms / dayMs) % 5) : dayChanges;
    days.push({ date, checks, changes: dayChanges });
  }
  const checks = days.reduce((sum, d) => sum + d.checks, 0);
  const cut = (list) => ({ list: list.slice(0, limit), cut: list.length > limit });
  const [c, i, g] = [cut(changes), cut(intelligence), cut(captures)];
  return {
    generatedAt: new Date().toISOString(),
    periodLabel,
    rangeStart: new Date(start + offsetMinutes * 60000).toISOString(),
    rangeEnd: new Date(Date.parse(`${to}T00:00:00Z`) + dayMs + offsetMinutes * 60000).toISOString(),
    offsetMinutes,
    company: company ? { id: company.id, name: company.name } : null,
    retentionDays: 90,
    summary: {
      pagesMonitored: records.seeded ? pageCount : 0,
      checksPerformed: checks,
      failedChecks: records.seeded ? Math.floor(checks / 97) : 0,
      changesDetected: changes.length,
      intelligenceEvents: intelligence.length,
      geographicCaptures: captures.length,
    },
    days,
    changes: c.list,
    intelligence: i.list,
    geographic: g.list.map(({ companyId: _, ...capture }) => capture),
    truncation: { changes: c.cut, intelligence: i.cut, geographic: g.cut, limit },
  };
}

const csvCell = (value) => (/[",\n]/.test(String(value)) ? `"${String(value).replace(/"/g, '""')}"` : String(value));
function reportCsv(report) {
  const rows = [['section', 'date', 'company', 'address', 'detail']];
  for (const d of report.days) rows.push(['activity', d.date, '', '', `${d.checks} checks, ${d.changes} changes`]);
  for (const c of report.changes)
    rows.push(['change', c.createdAt, c.companies.map((x) => x.name).join('; '), c.canonicalUrl, c.facets.join('; ')]);
  for (const g of report.geographic) rows.push(['geographic', g.createdAt, g.companyName ?? '', g.url, `${g.country} ${g.status}`]);
  return rows.map((row) => row.map(csvCell).join(',')).join('\n') + '\n';
}

exports.buildReport = buildReport;
exports.reportCsv = reportCsv;
exports.localDate = localDate;

exports.register = (app) => {
  app.onReset(() => {
    app.state.reportRecords = new Map();  // organization -> {changes, captures, seeded}
    app.state.reportScripts = new Map();
    app.state.reportLimit = 100;
    if (app.seed === 'demo') app.state.reportRecords.set('org-a', { ...demoRecords(), seeded: true });
  });
  app.reportRecordsOf = (organization) => {
    if (!app.state.reportRecords.has(organization))
      app.state.reportRecords.set(organization, { changes: [], captures: [], seeded: app.seed === 'demo' });
    return app.state.reportRecords.get(organization);
  };
  // What a report is computed from: this area's records and the geographic area's capture jobs.
  app.reportSourcesOf = (organization) => {
    const records = app.reportRecordsOf(organization);
    const jobs = app.geographicJobsOf ? app.geographicJobsOf(organization) : [];
    const captures = jobs.map((job) => {
      const page = catalog.pages.find((p) => p.monitorId === job.monitorId);
      return {
        id: job.id,
        createdAt: job.createdAt,
        capturedAt: job.capturedAt,
        url: job.url,
        country: job.country,
        observedCountry: job.observedCountry,
        status: job.status,
        message: job.message,
        companyName: page ? page.company.name : null,
        companyId: page ? page.company.id : null,
        evidenceAvailable: job.evidenceAvailable,
      };
    });
    return { ...records, captures: [...captures, ...records.captures] };
  };

  app.route('GET', '/v1/reports', (ctx) => {
    const organization = app.requireOrganization(ctx);
    if (!organization) return;
    if (app.state.reportScripts.has(organization)) {
      const body = app.state.reportScripts.get(organization);
      return ctx.send(200, typeof body === 'string' ? body : JSON.stringify(body));
    }
    const q = ctx.url.searchParams;
    const offsetMinutes = Number(q.get('offsetMinutes'));
    if (!q.has('offsetMinutes') || !Number.isInteger(offsetMinutes) || Math.abs(offsetMinutes) > 1440)
      return ctx.send(400, { error: 'invalid', message: 'offsetMinutes is required.' });
    let from;
    let to;
    let periodLabel;
    if (q.has('preset')) {
      const days = Number(q.get('preset'));
      if (![7, 30, 90].includes(days)) return ctx.send(400, { error: 'invalid', message: 'Unknown preset.' });
      to = localDate(Date.now(), offsetMinutes);
      from = dateText(new Date(Date.parse(`${to}T00:00:00Z`) - (days - 1) * dayMs));
      periodLabel = `Last ${days} days`;
    } else {
      from = q.get('from');
      to = q.get('to');
      if (!validDate(from) || !validDate(to) || from > to)
        return ctx.send(400, { error: 'invalid', message: 'Choose a start date on or before the end date.' });
      if ((Date.parse(to) - Date.parse(from)) / dayMs > 366)
        return ctx.send(400, { error: 'invalid', message: 'A report covers at most one year.' });
      periodLabel = `${labelOf(from)} – ${labelOf(to)}`;
    }
    const companyId = q.get('companyId') || '';
    if (companyId && !catalog.companies.some((c) => c.id === companyId && c.organization === organization))
      return ctx.send(404, { error: 'not_found', message: 'No such company.' });
    const report = buildReport({
      organization,
      records: app.reportSourcesOf(organization),
      from,
      to,
      offsetMinutes,
      companyId,
      periodLabel,
      limit: app.state.reportLimit,
    });
    if (q.get('format') === 'csv') return ctx.send(200, reportCsv(report), { 'content-type': 'text/csv; charset=utf-8' });
    ctx.send(200, report);
  });

  app.control('reports/add', (body) => {
    const organization = body.organization || 'org-a';
    const records = app.reportRecordsOf(organization);
    for (const change of body.changes || []) {
      records.changes.push({
        id: crypto.randomUUID(),
        createdAt: new Date().toISOString(),
        canonicalUrl: 'https://acme.example/pricing',
        companies: companyRefs(organization, change.companyIds || []),
        facets: ['text'],
        category: null,
        importance: null,
        title: null,
        findings: [],
        beforeObservationId: crypto.randomUUID(),
        afterObservationId: crypto.randomUUID(),
        beforeHttpStatus: 200,
        afterHttpStatus: 200,
        evidenceAvailable: true,
        ...change,
      });
    }
    for (const capture of body.captures || [])
      records.captures.push({
        id: crypto.randomUUID(),
        createdAt: new Date().toISOString(),
        capturedAt: null,
        url: 'https://acme.example/',
        country: 'DE',
        observedCountry: null,
        status: 'completed',
        message: null,
        companyName: null,
        companyId: null,
        evidenceAvailable: true,
        ...capture,
      });
    return {};
  });
  app.control('reports/script', (body) => {
    const organization = body.organization || 'org-a';
    if (body.body === null || body.body === undefined) app.state.reportScripts.delete(organization);
    else app.state.reportScripts.set(organization, body.body);
    return {};
  });
  app.control('reports/limit', (body) => {
    app.state.reportLimit = body.limit;
    return {};
  });
};
