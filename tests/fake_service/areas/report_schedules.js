'use strict';
// Scheduled reports: schedules (list, create, edit or pause, delete), the viewer's digest opt-out,
// and the generated runs (list without documents, one run with its document, one run as CSV).
//
// Per organization the fake keeps its schedules (oldest first), its runs (newest first), the
// viewer's opt-outs and whether the viewer may manage schedules. With --seed demo, org-a starts
// with two schedules and four runs (completed with and without a kept document, failed, pending).
// Controls:
//   POST /__control/report_schedules/manage  {organization?, canManage}   (default true)
//   POST /__control/report_schedules/add-run {organization?, run}   adds a run at the top; a
//        completed run gets a document unless `documentAvailable` is false; answers {run}
//   GET  /__control/report_schedules/state?organization=org-a   {schedules, runs, optOuts}
const crypto = require('node:crypto');
const catalog = require('../demo_catalog');
const { buildReport, localDate, reportCsv } = require('./reports');

const frequencies = ['daily', 'weekly', 'monthly'];
const sectionNames = ['monitoring', 'changes', 'intelligence', 'geographic'];
const modes = ['meaningful', 'always'];
const inputKeys = ['name', 'frequency', 'timeZone', 'companyIds', 'sections', 'enabled', 'emailEnabled', 'emailMode', 'emailRecipientIds'];
const periodDays = { daily: 1, weekly: 7, monthly: 30 };

exports.register = (app) => {
  const listOf = (map, organization, make) => {
    if (!map.has(organization)) map.set(organization, make());
    return map.get(organization);
  };
  const schedulesOf = (o) => listOf(app.state.reportSchedules, o, () => []);
  const runsOf = (o) => listOf(app.state.reportRuns, o, () => []);
  const optOutsOf = (o) => listOf(app.state.reportOptOuts, o, () => new Set());
  const canManage = (o) => app.state.reportManage.get(o) ?? true;
  const membersOf = (organization) => [
    { id: catalog.uuid(`member-${organization}`, 1), email: `ops@${organization}.example` },
    { id: catalog.uuid(`member-${organization}`, 2), email: `analyst@${organization}.example` },
  ];
  const nextRun = (frequency) => new Date(Date.now() + periodDays[frequency] * 86400000).toISOString();
  const view = (organization, s) => ({ ...s, viewerOptedOut: optOutsOf(organization).has(s.id) });
  const invalid = (ctx, message) => ctx.send(400, { error: 'invalid', message });

  // Checks one input key; answers the reason it is refused, or null.
  function refusal(key, value, organization) {
    const ids = (list) => list === null || (Array.isArray(list) && list.every((id) => typeof id === 'string'));
    switch (key) {
      case 'name': return typeof value === 'string' && value.trim() && value.length <= 120 ? null : 'Enter a name of at most 120 characters.';
      case 'frequency': return frequencies.includes(value) ? null : 'Unknown frequency.';
      case 'timeZone': return typeof value === 'string' && value ? null : 'Choose a time zone.';
      case 'companyIds': return ids(value) ? null : 'Unknown companies.';
      case 'sections': return Array.isArray(value) && value.length && value.every((s) => sectionNames.includes(s)) ? null : 'Choose at least one section.';
      case 'emailMode': return modes.includes(value) ? null : 'Unknown email mode.';
      case 'emailRecipientIds':
        return value === null || (Array.isArray(value) && value.every((id) => membersOf(organization).some((m) => m.id === id))) ? null : 'Unknown recipient.';
      default: return typeof value === 'boolean' ? null : `${key} must be true or false.`;
    }
  }

  function makeRun(organization, fields) {
    const frequency = fields.frequency || 'weekly';
    const days = periodDays[frequency] || 7;
    const offsetMinutes = 0;
    const to = localDate(Date.now() - 86400000, offsetMinutes);
    const from = localDate(Date.now() - days * 86400000, offsetMinutes);
    const status = fields.status || 'completed';
    const documentAvailable = fields.documentAvailable ?? status === 'completed';
    const periodLabel = fields.periodLabel || `${frequency[0].toUpperCase()}${frequency.slice(1)} report, ${from} to ${to}`;
    // Built on first read: the reports area's records exist only once every area is registered.
    const document = documentAvailable
      ? () => buildReport({ organization, records: app.reportSourcesOf(organization), from, to, offsetMinutes, companyId: '', periodLabel })
      : null;
    return {
      id: crypto.randomUUID(),
      scheduleId: null,
      status,
      frequency,
      timeZone: 'UTC',
      periodStart: `${from}T00:00:00.000Z`,
      periodEnd: `${to}T23:59:59.999Z`,
      periodLabel,
      companyIds: null,
      sections: [...sectionNames],
      summary: status === 'completed' ? { pagesMonitored: 20, checksPerformed: 560, failedChecks: 3, changesDetected: 4, intelligenceEvents: 2, geographicCaptures: 1 } : null,
      errorMessage: status === 'failed' ? 'The report could not be generated. It will be retried.' : null,
      attempts: status === 'pending' ? 0 : 1,
      emailDigestReady: status === 'completed',
      digest: null,
      startedAt: status === 'pending' ? null : new Date().toISOString(),
      completedAt: status === 'completed' ? new Date().toISOString() : null,
      createdAt: new Date().toISOString(),
      documentAvailable,
      document,
      ...fields,
      ...(documentAvailable ? {} : { document: null }),
    };
  }

  function seedDemo() {
    const organization = 'org-a';
    const now = new Date().toISOString();
    const [weekly, monthly] = [
      { name: 'Weekly leadership digest', frequency: 'weekly', timeZone: 'Europe/London', companyIds: null, enabled: true, emailEnabled: true, emailMode: 'meaningful', emailRecipientIds: [membersOf(organization)[0].id] },
      { name: 'Northwind monthly', frequency: 'monthly', timeZone: 'America/New_York', companyIds: [catalog.companies[0].id], enabled: false, emailEnabled: false, emailMode: 'always', emailRecipientIds: null },
    ].map((s, i) => ({
      id: catalog.uuid('report-schedule', i + 1),
      sections: [...sectionNames],
      ...s,
      nextRunAt: s.enabled ? nextRun(s.frequency) : null,
      lastStartedAt: null,
      lastCompletedAt: null,
      lastError: i === 1 ? 'The last report could not be generated.' : null,
      createdAt: now,
      updatedAt: now,
    }));
    schedulesOf(organization).push(weekly, monthly);
    const runs = runsOf(organization);
    runs.push(
      makeRun(organization, { id: catalog.uuid('report-run', 1), scheduleId: weekly.id, periodLabel: 'Week of Dec 7, 2026', digest: { pending: 0, accepted: 0, confirmed: 2, failed: 1, skipped: 0, quiet: false } }),
      makeRun(organization, { id: catalog.uuid('report-run', 2), scheduleId: weekly.id, periodLabel: 'Week of Nov 30, 2026', digest: { pending: 0, accepted: 0, confirmed: 0, failed: 0, skipped: 3, quiet: true } }),
      makeRun(organization, { id: catalog.uuid('report-run', 3), scheduleId: monthly.id, frequency: 'monthly', timeZone: 'America/New_York', periodLabel: 'October 2026', documentAvailable: false }),
      makeRun(organization, { id: catalog.uuid('report-run', 4), scheduleId: monthly.id, frequency: 'monthly', status: 'failed', periodLabel: 'September 2026' }),
    );
  }

  const guard = (ctx) => app.requireOrganization(ctx);
  // A kept document is computed when first read; the run's summary then follows it.
  const settled = (run) => {
    if (typeof run.document === 'function') {
      run.document = run.document();
      run.summary = run.document.summary;
    }
    return run;
  };
  const body = (ctx) => {
    try {
      return ctx.json();
    } catch {
      return undefined;
    }
  };
  const findSchedule = (ctx, organization) => {
    const schedule = schedulesOf(organization).find((s) => s.id === ctx.params.id);
    if (!schedule) ctx.send(404, { error: 'not_found', message: 'No such schedule.' });
    return schedule || null;
  };
  const forbidden = (ctx) => ctx.send(403, { error: 'forbidden', message: 'Only administrators can manage report schedules.' });

  app.route('GET', '/v1/report-schedules', (ctx) => {
    const organization = guard(ctx);
    if (!organization) return;
    ctx.send(200, {
      schedules: schedulesOf(organization).map((s) => view(organization, s)),
      canManage: canManage(organization),
      digestMembers: membersOf(organization),
    });
  });

  app.route('POST', '/v1/report-schedules', (ctx) => {
    const organization = guard(ctx);
    if (!organization) return;
    if (!canManage(organization)) return forbidden(ctx);
    const input = body(ctx);
    if (!input || typeof input !== 'object') return invalid(ctx, 'Send the schedule as JSON.');
    for (const key of inputKeys) {
      const reason = refusal(key, input[key], organization);
      if (reason) return invalid(ctx, reason);
    }
    const now = new Date().toISOString();
    const schedule = {
      id: crypto.randomUUID(),
      ...Object.fromEntries(inputKeys.map((k) => [k, input[k]])),
      nextRunAt: input.enabled ? nextRun(input.frequency) : null,
      lastStartedAt: null,
      lastCompletedAt: null,
      lastError: null,
      createdAt: now,
      updatedAt: now,
    };
    schedulesOf(organization).push(schedule);
    ctx.send(201, view(organization, schedule));
  });

  app.route('PATCH', '/v1/report-schedules/:id', (ctx) => {
    const organization = guard(ctx);
    if (!organization) return;
    if (!canManage(organization)) return forbidden(ctx);
    const schedule = findSchedule(ctx, organization);
    if (!schedule) return;
    const changes = body(ctx);
    if (!changes || typeof changes !== 'object') return invalid(ctx, 'Send the changes as JSON.');
    for (const key of Object.keys(changes)) {
      if (!inputKeys.includes(key)) return invalid(ctx, `${key} cannot be changed.`);
      const reason = refusal(key, changes[key], organization);
      if (reason) return invalid(ctx, reason);
    }
    Object.assign(schedule, changes, { updatedAt: new Date().toISOString() });
    schedule.nextRunAt = schedule.enabled ? nextRun(schedule.frequency) : null;
    ctx.send(200, view(organization, schedule));
  });

  app.route('DELETE', '/v1/report-schedules/:id', (ctx) => {
    const organization = guard(ctx);
    if (!organization) return;
    if (!canManage(organization)) return forbidden(ctx);
    if (!findSchedule(ctx, organization)) return;
    app.state.reportSchedules.set(organization, schedulesOf(organization).filter((s) => s.id !== ctx.params.id));
    ctx.send(204);
  });

  app.route('PUT', '/v1/report-schedules/:id/digest-opt-out', (ctx) => {
    const organization = guard(ctx);
    if (!organization) return;
    if (!findSchedule(ctx, organization)) return;
    const input = body(ctx);
    if (!input || typeof input.optedOut !== 'boolean') return invalid(ctx, 'optedOut must be true or false.');
    const set = optOutsOf(organization);
    if (input.optedOut) set.add(ctx.params.id);
    else set.delete(ctx.params.id);
    ctx.send(200, { optedOut: input.optedOut });
  });

  app.route('GET', '/v1/report-runs', (ctx) => {
    const organization = guard(ctx);
    if (!organization) return;
    ctx.send(200, { runs: runsOf(organization).map((run) => {
      const { document: _, ...listed } = settled(run);
      return listed;
    }) });
  });

  app.route('GET', '/v1/report-runs/:id', (ctx) => {
    const organization = guard(ctx);
    if (!organization) return;
    const found = runsOf(organization).find((r) => r.id === ctx.params.id);
    const run = found && settled(found);
    if (!run) return ctx.send(404, { error: 'not_found', message: 'This generated report was not found.' });
    if (ctx.url.searchParams.get('format') === 'csv') {
      if (!run.document) return ctx.send(410, { error: 'gone', message: 'Report content is no longer kept.' });
      return ctx.send(200, reportCsv(run.document), { 'content-type': 'text/csv; charset=utf-8' });
    }
    ctx.send(200, run);
  });

  app.onReset(() => {
    app.state.reportSchedules = new Map();  // organization -> [schedule]
    app.state.reportRuns = new Map();  // organization -> [run], newest first
    app.state.reportOptOuts = new Map();  // organization -> Set of schedule ids
    app.state.reportManage = new Map();
    if (app.seed === 'demo') seedDemo();
  });

  app.control('report_schedules/manage', (input) => {
    app.state.reportManage.set(input.organization || 'org-a', input.canManage);
    return {};
  });
  app.control('report_schedules/add-run', (input) => {
    const organization = input.organization || 'org-a';
    const run = settled(makeRun(organization, input.run || {}));
    runsOf(organization).unshift(run);
    return { run };
  });
  app.control('report_schedules/state', (input, url) => {
    const organization = url.searchParams.get('organization') || input.organization || 'org-a';
    return {
      schedules: schedulesOf(organization),
      runs: runsOf(organization).map(settled),
      optOuts: [...optOutsOf(organization)],
    };
  });
};
