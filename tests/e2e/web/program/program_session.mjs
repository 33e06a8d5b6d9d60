// The real program (a test build) driven through WebKitWebDriver against the fake service and
// issuer, for the end-to-end files of this folder. Runs inside scripts/session-run (X display,
// D-Bus session, unlocked keyring, fresh HOME); QUORVANE_PROGRAM names the executable.
import assert from 'node:assert/strict';
import { appendFileSync, chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session, endSession, startDriver } from '../../desktop/webdriver.mjs';
import { startFakeService } from '../harness.mjs';
import { printSanitizerReport, reportOnFailure } from './failure_report.mjs';

// The default browser for http and https addresses: records each address it is handed and
// follows the issuer's redirect back to the program's loopback listener, like a browser whose
// user is already signed in at the issuer. Other addresses are only recorded. Its trace (each
// address with the time it came, and curl's own account of each exchange) is for a failure's
// report.
function installBrowserStandIn(serviceAddress) {
  const data = process.env.XDG_DATA_HOME;
  const config = process.env.XDG_CONFIG_HOME;
  assert.ok(data && config, 'run inside scripts/session-run');
  mkdirSync(join(data, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  const browserLog = join(data, 'browser.log');
  const browserTrace = join(data, 'browser-trace.log');
  writeFileSync(browserLog, '');
  writeFileSync(browserTrace, '');
  const script = join(data, 'browser.sh');
  writeFileSync(
    script,
    `#!/bin/sh
echo "$1" >> '${browserLog}'
echo "$(date -u +%T.%3N) handed $1" >> '${browserTrace}'
case "$1" in
  '${serviceAddress}'/oauth/*)
    curl -fsS -v -L --max-redirs 3 -o /dev/null "$1" >> '${browserTrace}' 2>&1
    echo "$(date -u +%T.%3N) curl exited with $?" >> '${browserTrace}' ;;
esac
`,
  );
  chmodSync(script, 0o755);
  writeFileSync(
    join(data, 'applications', 'quorvane-e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Browser stand-in\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  const mimeapps = join(config, 'mimeapps.list');
  if (!existsSync(mimeapps) || !readFileSync(mimeapps, 'utf8').includes('quorvane-e2e-browser'))
    appendFileSync(
      mimeapps,
      '[Default Applications]\nx-scheme-handler/http=quorvane-e2e-browser.desktop\nx-scheme-handler/https=quorvane-e2e-browser.desktop\n',
    );
  return { browserLog, browserTrace };
}

// What a page that never showed what a test waited for does show: its text, its address and
// load state, and the start-up steps the interface reached (a test build records them).
const pageState = `return JSON.stringify(document.body ? document.body.innerText : null).slice(0, 300) +
  ' (at ' + location.href + ', ' + document.readyState + '; start-up steps reached: ' +
  ((window.__quorvaneStartupMarks || []).map(([step]) => step).join(', ') || 'none') + ')';`;

// Starts the fake service (serviceArgs, e.g. ['--seed', 'demo']), the browser stand-in, the
// driver and the program. `prepare(service)` runs before the program starts. A `service` given
// by the caller (to start the program again against the same one) is left running by stop().
export async function startProgram({ serviceArgs = [], prepare, service: given } = {}) {
  const program = process.env.QUORVANE_PROGRAM;
  assert.ok(program, 'QUORVANE_PROGRAM must name the program to drive');
  const service = given ?? (await startFakeService(serviceArgs));
  reportOnFailure({ service });
  if (prepare) await prepare(service);
  const { browserLog, browserTrace } = installBrowserStandIn(service.address);
  reportOnFailure({ browserTrace });
  process.env.QUORVANE_API_BASE_URL = service.address;
  process.env.QUORVANE_OAUTH_ISSUER = service.address;
  process.env.QUORVANE_DESKTOP_OAUTH_CLIENT_ID = 'quorvane-e2e';
  delete process.env.QUORVANE_DESKTOP_CONFIG;
  const programOutput = join(process.env.XDG_DATA_HOME, 'program-output.log');
  reportOnFailure({ programOutput });
  const driver = await startDriver({ output: programOutput });
  reportOnFailure({ driver });
  const startedAt = Date.now();
  const session = await Session.create(driver.base, program, ['--automation']);
  await session.setTimeouts({ pageLoad: 5000, script: 20000 });

  const run = {
    service,
    driver,
    session,
    startedAt,
    browserLog,
    // Addresses the program handed to the default browser, in order.
    openedAddresses: () => readFileSync(browserLog, 'utf8').split('\n').filter(Boolean),
    execute: (script, ...args) => session.execute(script, ...args),

    // A check that fails (the driver refusing a script while the page loads, say) counts as not
    // yet; the last such failure is named if the time runs out.
    async waitFor(check, what, timeoutMs = 60000) {
      const end = Date.now() + timeoutMs;
      let lastFailure;
      for (;;) {
        const value = await check().catch((failure) => {
          lastFailure = failure;
          return false;
        });
        if (value) return value;
        if (Date.now() > end) {
          const page = await session.execute(pageState).catch((failure) => `unreadable (${failure.message})`);
          const failed = lastFailure ? `; the check last failed with: ${lastFailure.message}` : '';
          throw new Error(`timed out waiting for ${what}; the page shows: ${page}${failed}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },

    // A button by its accessible name (aria-label, else its text), enabled.
    buttonNamed: (name) =>
      session.execute(
        `return [...document.querySelectorAll('button')].some((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === arguments[0] && !b.disabled);`,
        name,
      ),
    clickButton: (name) =>
      session.execute(
        `const b = [...document.querySelectorAll('button')].find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === arguments[0]);
         if (!b) return false; b.click(); return true;`,
        name,
      ),

    // From the sign-in screen through the browser sign-in to the frame.
    async signIn() {
      await run.waitFor(() => run.buttonNamed('Sign in'), 'the sign-in screen');
      assert.ok(await run.clickButton('Sign in'));
      await run.waitFor(
        () => session.execute(`return !!document.querySelector('nav[aria-label="Primary"]');`),
        'the frame',
      );
    },

    // In-app navigation, the way a click on an in-app link does it.
    navigate: (path) =>
      session.execute(
        `const a = document.createElement('a'); a.href = arguments[0]; document.body.appendChild(a);
         a.click(); a.remove(); return true;`,
        path,
      ),

    // Files saved under ~/Downloads.
    downloadsFolder: () => join(process.env.HOME, 'Downloads'),

    async stop() {
      await endSession(driver, session);
      printSanitizerReport();
      if (!given) await service.close();
    },
  };
  return run;
}
