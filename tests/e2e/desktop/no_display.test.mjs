// The real program started where no display can be opened: one start-up failure line of its
// own and exit status 1. QUORVANE_PROGRAM names the executable.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

const program = process.env.QUORVANE_PROGRAM;

test('without a display the program reports that it failed to start and exits 1', async () => {
  assert.ok(program, 'QUORVANE_PROGRAM must name the program to run');
  const home = mkdtempSync(join(tmpdir(), 'quorvane-no-display-'));
  try {
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'),
                  XDG_DATA_HOME: join(home, '.local/share'), XDG_CACHE_HOME: join(home, '.cache') };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    delete env.GDK_BACKEND;
    const child = spawn(program, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    const code = await new Promise((resolve, reject) => {
      // Generous: a busy machine and a sanitizer build start slowly.
      const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error('the program did not end')); }, 90000);
      child.on('exit', (status) => { clearTimeout(timer); resolve(status); });
    });
    assert.equal(code, 1, stderr);
    const lines = stderr.split('\n').filter((line) => line.startsWith('Quorvane failed to start'));
    assert.equal(lines.length, 1, stderr);
    assert.match(lines[0], /^Quorvane failed to start: \S/);
    assert.doesNotMatch(stderr, /Gtk-WARNING/);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
