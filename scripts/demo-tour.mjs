// The headless half of `make demo`: the program (a test build) against the fake service with its
// demo data signs in by itself, opens each screen of scripts/demo-screens.txt in turn and saves
// what the window shows as build/demo/<name>.png. Runs inside scripts/session-run.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startProgram } from '../tests/e2e/web/program/program_session.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = join(root, 'build', 'demo');
const screens = readFileSync(join(root, 'scripts', 'demo-screens.txt'), 'utf8')
  .split('\n')
  .map((line) => line.trim())
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => {
    const [screen, ...clicks] = line.split('>').map((part) => part.trim());
    const [name, path] = screen.split(/\s+/);
    return { name, path, clicks };
  });

mkdirSync(out, { recursive: true });
const run = await startProgram({ serviceArgs: ['--seed', 'demo'] });

// A screen is shown once its text has stopped changing for a moment (loads have answered).
async function settle() {
  let last = null;
  let stableSince = Date.now();
  const end = Date.now() + 15000;
  while (Date.now() < end) {
    const text = await run.execute('return document.body ? document.body.innerText : "";');
    if (text !== last) {
      last = text;
      stableSince = Date.now();
    } else if (Date.now() - stableSince > 800) {
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Clicks the first button or menu item whose name (its label, else its text) is `label`.
const clickNamed = (label) =>
  run.execute(
    `const named = (e) => (e.getAttribute('aria-label') || e.textContent.trim()) === arguments[0];
     const target = [...document.querySelectorAll('button, [role="menuitem"]')].find(named);
     if (!target) return false;
     target.click();
     return true;`,
    label,
  );

async function save(name) {
  await settle();
  // The whole window as X shows it (menu bar included); WebDriver's own screenshot needs
  // compositing, which the program turns off without a GPU.
  const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quorvane$'], { encoding: 'utf8' })
    .split('\n')
    .filter(Boolean)[0];
  execFileSync('import', ['-window', window, join(out, `${name}.png`)]);
  console.log(`demo: saved build/demo/${name}.png`);
}

let failed = false;
try {
  await run.waitFor(() => run.buttonNamed('Sign in'), 'the sign-in screen');
  await save('sign-in');
  await run.signIn();
  for (const { name, path, clicks } of screens) {
    await run.navigate(path);
    for (const label of clicks) {
      await settle();
      await run.waitFor(() => clickNamed(label), `"${label}" on ${path}`, 15000);
    }
    await save(name);
  }
} catch (failure) {
  console.error(`demo: ${failure.message}`);
  failed = true;
} finally {
  await run.stop();
}
process.exit(failed ? 1 : 0);
