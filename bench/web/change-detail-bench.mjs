// How long the change detail takes to show a change whose unified diff has 5,000 lines, in
// headless Chromium against the built interface and the fake service, compared with the floor:
// inserting the same 5,000 lines as DOM nodes prepared beforehand, in one go. Goal: at most 2x.
//
// Run: cd web && npm run build && node ../bench/web/change-detail-bench.mjs [runs]
// The detail's time runs from the moment the change's reply reaches the page's request layer to
// the moment all of its diff lines are in the document and laid out; it includes reading and
// validating the reply and building the rest of the screen.
import { join } from 'node:path';
import { distRoot, launchBrowser, startFakeService, webRoot } from '../../tests/e2e/web/harness.mjs';
import { installFakeBridge } from '../../tests/e2e/web/fake_bridge.mjs';
import { startSchemeServer } from '../../tests/e2e/web/scheme_server.mjs';
import { readFile } from 'node:fs/promises';

const runs = Number(process.argv[2]) || 7;
const lineCount = 5000;
const settings = JSON.parse(await readFile(join(webRoot, 'analytics', 'settings.json'), 'utf8'));
const analyticsOrigin = new URL(settings.scriptUrl).origin;

const [site, chrome, service] = await Promise.all([
  startSchemeServer({ root: distRoot, analyticsOrigin }),
  launchBrowser(),
  startFakeService([]),
]);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  const { change } = await service.control('changes/add', { diffLines: lineCount, structured: false });
  const page = await chrome.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.route(`${analyticsOrigin}/**`, (route) => route.abort());
  await installFakeBridge(page, service);
  await page.goto(`${site.origin}/`);
  await page.getByRole('button', { name: 'Sign in' }).click();
  await page.getByRole('navigation', { name: 'Primary' }).waitFor();

  // The program hands a large reply to the page as bytes; the stand-in bridge sends base64 text.
  // The change's reply is turned into bytes first, as the program delivers it, and the clock
  // starts when it reaches the page's request layer.
  await page.evaluate((changeId) => {
    const invoke = window.__quorvaneHarnessInvoke;
    window.__quorvaneHarnessInvoke = async (command, args) => {
      const answer = await invoke(command, args);
      if (command !== 'api_request' || !answer.ok || !args?.request?.url?.endsWith(`/v1/changes/${changeId}`)) return answer;
      const { bodyBase64, ...rest } = answer.value;
      const binary = atob(bodyBase64);
      const body = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i += 1) body[i] = binary.charCodeAt(i);
      window.__replyAt = performance.now();
      return { ok: true, value: { ...rest, body } };
    };
  }, change.id);

  const detail = [];
  const floor = [];
  for (let run = 0; run < runs; run += 1) {
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: 'Changes' }).click();
    await page.locator('.change-row').first().waitFor();
    detail.push(
      await page.evaluate(
        (count) =>
          new Promise((resolve) => {
            const observer = new MutationObserver(() => {
              const block = document.querySelector('.diff-block');
              if (!block || block.querySelectorAll('.diff-line').length < count) return;
              void block.offsetHeight;
              observer.disconnect();
              resolve(performance.now() - window.__replyAt);
            });
            observer.observe(document.body, { childList: true, subtree: true });
            document.querySelector('.change-row').click();
          }),
        lineCount,
      ),
    );
    await page.locator('.diff-block').waitFor();

    // The floor: the same lines as prepared nodes, put in the same place in one insertion.
    floor.push(
      await page.evaluate(() => {
        const source = document.querySelector('.diff-block');
        const lines = [...source.querySelectorAll('.diff-line')].map((line) => [line.className, line.textContent]);
        const fragment = document.createDocumentFragment();
        for (const [className, text] of lines) {
          const span = document.createElement('span');
          span.className = className;
          span.textContent = text;
          fragment.append(span, '\n');
        }
        const target = document.createElement('pre');
        target.className = 'diff-block';
        const started = performance.now();
        source.replaceWith(target);
        target.append(fragment);
        void target.offsetHeight;
        return performance.now() - started;
      }),
    );
  }
  const d = median(detail);
  const f = median(floor);
  console.log(`change detail, ${lineCount}-line diff: median ${d.toFixed(1)} ms of ${runs} runs (${detail.map((t) => t.toFixed(0)).join(', ')})`);
  console.log(`floor, prepared nodes in one go:  median ${f.toFixed(1)} ms (${floor.map((t) => t.toFixed(0)).join(', ')})`);
  console.log(`ratio ${(d / f).toFixed(2)}x (goal at most 2x)`);
} finally {
  await Promise.all([chrome.close(), site.close(), service.close()]);
}
