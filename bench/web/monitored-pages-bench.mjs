// Monitored pages with 2,000 pages, in headless Chromium against the fake service: the script
// time of the first render of /pages, of a poll that brings identical data and of a poll that
// changes one row (Chromium's own ScriptDuration metric), and the JS heap after 10 and after 500
// polls (after a forced collection).
// Goals: identical poll <= 5% of the first render, one-row poll <= 10%, heap growth <= 2 MiB.
// Run: cd web && npm run build && node ../bench/web/monitored-pages-bench.mjs
import { launchBrowser, distRoot, startFakeService, webRoot } from '../../tests/e2e/web/harness.mjs';
import { installFakeBridge } from '../../tests/e2e/web/fake_bridge.mjs';
import { startSchemeServer } from '../../tests/e2e/web/scheme_server.mjs';
import { signIn } from '../../tests/e2e/web/interface_suite.mjs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

const pageCount = 2000;
const samples = Number(process.env.BENCH_SAMPLES || 15);
const settings = JSON.parse(await readFile(join(webRoot, 'analytics', 'settings.json'), 'utf8'));

// The screen's 5-second timer is captured so the bench fires its ticks itself, and every snapshot
// reply that reaches the page is counted.
const harnessScript = () => {
  const realSetInterval = window.setInterval.bind(window);
  window.__benchTicks = [];
  window.setInterval = (callback, ms, ...rest) => {
    if (ms === 5000) {
      window.__benchTicks.push(callback);
      return realSetInterval(() => undefined, 1e9);
    }
    return realSetInterval(callback, ms, ...rest);
  };
  window.__benchReplies = 0;
  const wrap = () => {
    const original = window.__quorvaneHarnessInvoke;
    if (!original || original.__bench) return;
    const wrapped = async (command, args) => {
      const answer = await original(command, args);
      const request = args && args.request;
      if (command === 'api_request' && request.method === 'GET' && request.url.includes('/v1/monitoring/actions'))
        queueMicrotask(() => (window.__benchReplies += 1));
      return answer;
    };
    wrapped.__bench = true;
    window.__quorvaneHarnessInvoke = wrapped;
  };
  wrap();
  document.addEventListener('DOMContentLoaded', wrap);
};

const settled = () =>
  new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (seconds) => Math.round(seconds * 10000) / 10;

const [site, chrome, service] = await Promise.all([
  startSchemeServer({ root: distRoot, analyticsOrigin: new URL(settings.scriptUrl).origin }),
  launchBrowser(),
  startFakeService([]),
]);

try {
  await service.control('monitoring/generate', { count: pageCount, states: ['active'] });
  const firstRenders = [];
  let page;
  let cdp;
  for (let run = 0; run < 3; run += 1) {
    if (page) await page.close();
    page = await chrome.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.route(`${new URL(settings.scriptUrl).origin}/**`, (route) => route.abort());
    await installFakeBridge(page, service, {});
    await page.addInitScript(harnessScript);
    await page.goto(`${site.origin}/`);
    await signIn(page);
    cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const scriptTime = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
    await page.evaluate(settled);
    const before = await scriptTime();
    await page.getByRole('navigation', { name: 'Workspace' }).getByRole('button', { name: 'Monitored Pages' }).click();
    await page.waitForFunction((n) => document.querySelectorAll('.monitor-item').length === n, pageCount, { timeout: 120000 });
    await page.evaluate(settled);
    firstRenders.push((await scriptTime()) - before);
  }
  const scriptTime = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
  const heapUsed = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'JSHeapUsedSize').value;
  };

  // One tick of the screen's timer, until its reply has been rendered; returns its script time.
  const poll = async () => {
    const start = await scriptTime();
    const replies = await page.evaluate(() => window.__benchReplies);
    await page.evaluate(() => window.__benchTicks.at(-1)());
    await page.waitForFunction((n) => window.__benchReplies > n, replies);
    await page.evaluate(settled);
    return (await scriptTime()) - start;
  };

  const identical = [];
  const oneRow = [];
  const pages = (await service.control('monitoring/list')).pages;
  for (let i = 0; i < samples; i += 1) identical.push(await poll());
  for (let i = 0; i < samples; i += 1) {
    const target = pages[(i * 137) % pages.length];
    await service.control('monitoring/update', { id: target.id, changes: { lastCheckedAt: new Date(Date.UTC(2026, 4, 1, 8, i)).toISOString() } });
    oneRow.push(await poll());
  }
  let polls = 2 * samples;
  while (polls < 10) {
    await poll();
    polls += 1;
  }
  const heapAt10 = await heapUsed();
  while (polls < 500) {
    await poll();
    polls += 1;
  }
  const heapAt500 = await heapUsed();
  const rowsAfter = await page.evaluate(() => document.querySelectorAll('.monitor-item').length);

  const first = median(firstRenders);
  const same = median(identical);
  const changed = median(oneRow);
  console.log(`monitored pages: ${pageCount} rows (still ${rowsAfter} after ${polls} polls)`);
  console.log(`first render of /pages: script ${ms(first)} ms (median of ${firstRenders.map(ms).join(', ')})`);
  console.log(`identical poll: script ${ms(same)} ms = ${((100 * same) / first).toFixed(2)}% of first render (goal <= 5%)`);
  console.log(`one-row poll: script ${ms(changed)} ms = ${((100 * changed) / first).toFixed(2)}% of first render (goal <= 10%)`);
  const growth = heapAt500 - heapAt10;
  console.log(
    `JS heap after 10 polls ${(heapAt10 / 1048576).toFixed(2)} MiB, after 500 ${(heapAt500 / 1048576).toFixed(2)} MiB: ` +
      `${growth >= 0 ? '+' : ''}${(growth / 1048576).toFixed(2)} MiB (goal within 2 MiB)`,
  );
  await page.close();
} finally {
  await Promise.all([chrome.close(), site.close(), service.close()]);
}
