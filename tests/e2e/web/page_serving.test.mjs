import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { distRoot, launchBrowser, webRoot } from './harness.mjs';
import { startSchemeServer } from './scheme_server.mjs';

const settings = JSON.parse(await readFile(join(webRoot, 'analytics', 'settings.json'), 'utf8'));
const analyticsOrigin = new URL(settings.scriptUrl).origin;
let site;
let chrome;

before(async () => {
  site = await startSchemeServer({ root: distRoot, analyticsOrigin });
  chrome = await launchBrowser();
});
after(async () => {
  await chrome?.close();
  await site?.close();
});

test('in-app paths get the index page with fresh nonces that match the policy; the page renders dark', async () => {
  const page = await chrome.newPage();
  await page.route(`${analyticsOrigin}/**`, (route) => route.abort());
  const pages = [];
  // The page refers to its assets relative to itself, as the program always serves it at the root.
  for (const path of ['/reports', '/']) {
    const reply = await page.goto(`${site.origin}${path}`);
    const html = await reply.text();
    const policy = reply.headers()['content-security-policy'];
    const scriptNonce = /<script async [^>]*nonce="([^"]+)"/.exec(html)[1];
    const styleNonce = /<style nonce="([^"]+)"/.exec(html)[1];
    assert.ok(policy.includes(`'nonce-${scriptNonce}'`) && policy.includes(`'nonce-${styleNonce}'`));
    assert.doesNotMatch(html, /__QUORVANE_\w+_NONCE__/);
    assert.match(html, /<script async src="[^"]+" [^>]*integrity="sha384-[^"]+" crossorigin="anonymous"><\/script>/);
    pages.push(scriptNonce);
    await page.locator('#root *').first().waitFor();
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(11, 21, 29)');
    const stylesheet = await page.evaluate(() => document.querySelector('link[rel="stylesheet"]').href);
    const css = await page.request.get(stylesheet);
    assert.match(css.headers()['content-type'], /^text\/css/);
  }
  assert.notEqual(pages[0], pages[1]);
  await page.close();
});
