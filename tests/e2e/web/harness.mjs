// Shared pieces of the Chromium end-to-end tests: the browser, the fake service as a child
// process, and the built interface behind the scheme server.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

export const repoRoot = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const webRoot = join(repoRoot, 'web');
export const distRoot = join(webRoot, 'dist', 'desktop');

const requireFromWeb = createRequire(join(webRoot, 'package.json'));
const { chromium } = requireFromWeb('playwright-core');

export async function launchBrowser() {
  const profile = await mkdtemp(join(tmpdir(), 'quorvane-chromium-'));
  // A fresh profile directory per run; playwright passes it as --user-data-dir.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  return {
    context,
    newPage: () => context.newPage(),
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

export async function startFakeService(extraArgs = []) {
  const child = spawn(process.execPath, [join(repoRoot, 'tests', 'fake_service', 'server.js'), ...extraArgs], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const address = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.on('line', (line) => {
      const match = /^listening (\S+)/.exec(line);
      if (match) resolve(match[1]);
    });
    child.once('exit', (code) => reject(new Error(`fake service exited with ${code}`)));
  });
  const control = async (name, body = {}) => {
    let reply;
    try {
      reply = await fetch(`${address}/__control/${name}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(body),
      });
    } catch (failure) {
      // fetch says only "fetch failed": what the connection did is in its cause.
      const cause = failure.cause ? `${failure.cause.code ?? ''} ${failure.cause.message}`.trim() : 'no cause';
      throw new Error(`control ${name} failed: ${cause}`, { cause: failure });
    }
    return reply.json();
  };
  return {
    address,
    control,
    log: () => control('log'),
    close: async () => {
      child.kill('SIGTERM');
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
    },
  };
}

// Waits until `check` gives a truthy value and returns it; fails naming `what` after `timeoutMs`.
export async function eventually(check, what, timeoutMs = 30000) {
  for (const end = Date.now() + timeoutMs; ; ) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
