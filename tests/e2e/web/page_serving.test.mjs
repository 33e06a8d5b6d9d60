import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { distRoot, launchBrowser } from './harness.mjs';
import { startSchemeServer } from './scheme_server.mjs';

const analyticsOrigin = 'https://cdn.tallykit.example';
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

test('an in-app path gets the index page with fresh nonces, and the interface renders', async () => {
  const page = await chrome.newPage();
  await page.route(`${analyticsOrigin}/**`, (route) => route.abort());
  const reply = await page.goto(`${site.origin}/reports`);
  assert.match(reply.headers()['content-security-policy'], /script-src 'self' 'unsafe-inline' https:\/\/cdn\.tallykit\.example 'nonce-/);
  const html = await reply.text();
  assert.doesNotMatch(html, /__QUORVANE_\w+_NONCE__/);
  await page.locator('#root *').first().waitFor();
  const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(background, 'rgb(11, 21, 29)');
  assert.notEqual(site.served.at(-1).scriptNonce, site.served.at(-2)?.scriptNonce);
  await page.close();
});
