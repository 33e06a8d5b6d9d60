// One Chromium end-to-end suite: the built interface behind the scheme server, a browser and the
// fake service, started before the file's tests and stopped after them. Each screen's test file
// calls `useInterfaceSuite()` at its top and opens pages through it.
import { after, before, beforeEach } from 'node:test';
import { mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { distRoot, launchBrowser, startFakeService, webRoot } from './harness.mjs';
import { installFakeBridge } from './fake_bridge.mjs';
import { startSchemeServer } from './scheme_server.mjs';

const settings = JSON.parse(await readFile(join(webRoot, 'analytics', 'settings.json'), 'utf8'));
export const analyticsOrigin = new URL(settings.scriptUrl).origin;
export const trackerBytes = await readFile(join(webRoot, 'analytics', settings.scriptFile));
export const screenshots = join(webRoot, 'test-results');

// serviceArgs: extra arguments of the fake service (for example ['--seed', 'demo']).
export function useInterfaceSuite({ serviceArgs = [] } = {}) {
  const suite = { site: null, chrome: null, service: null };

  before(async () => {
    await mkdir(screenshots, { recursive: true });
    [suite.site, suite.chrome, suite.service] = await Promise.all([
      startSchemeServer({ root: distRoot, analyticsOrigin }),
      launchBrowser(),
      startFakeService(serviceArgs),
    ]);
  });
  after(async () => {
    await Promise.all([suite.chrome?.close(), suite.site?.close(), suite.service?.close()]);
  });
  beforeEach(async () => {
    await suite.service.control('reset');
  });

  // The tracker is served from a local copy; `tracker` replaces its bytes, null refuses it.
  // `path` is the in-app path the page starts on.
  suite.openInterface = async ({ width = 1280, height = 800, tracker = null, bridge = {}, path = '/' } = {}) => {
    const page = await suite.chrome.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.setViewportSize({ width, height });
    await page.route(`${analyticsOrigin}/**`, (route) =>
      tracker === null
        ? route.abort()
        : route.fulfill({
            status: 200,
            contentType: 'text/javascript',
            headers: { 'access-control-allow-origin': '*' },
            body: tracker,
          }),
    );
    const fake = await installFakeBridge(page, suite.service, bridge);
    await page.goto(`${suite.site.origin}${path}`);
    return { page, fake, problems };
  };

  // Opens the interface and signs in through the fake bridge: the frame is on screen after it.
  suite.openSignedIn = async (options = {}) => {
    const opened = await suite.openInterface(options);
    await signIn(opened.page);
    return opened;
  };

  return suite;
}

export async function signIn(page) {
  await page.getByRole('button', { name: 'Sign in' }).click();
  await page.getByRole('navigation', { name: 'Primary' }).waitFor();
}
