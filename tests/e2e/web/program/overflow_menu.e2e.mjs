// The real program with the monitored pages screen: a row's action menu opened at the bottom of
// the window opens upward and stays inside the window (measured in the program's own web view),
// and pausing a page from it shows its notice.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startProgram } from './program_session.mjs';

let run;

before(async () => {
  run = await startProgram({ serviceArgs: ['--seed', 'demo'] });
  await run.signIn();
  await run.navigate('/pages');
  await run.waitFor(
    () => run.execute(`return document.querySelectorAll('.monitor-item .overflow-button').length >= 20;`),
    'the monitored pages list',
  );
});

after(async () => {
  await run?.stop();
});

// Rectangles of the last row's menu button and of its open panel, with the window's size.
const measure = `
  const buttons = document.querySelectorAll('.monitor-item .overflow-button');
  const button = buttons[buttons.length - 1];
  const panel = document.querySelector('.overflow-panel');
  if (!panel) return false;
  const box = (r) => ({ left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height });
  return { button: box(button.getBoundingClientRect()), panel: box(panel.getBoundingClientRect()),
           width: window.innerWidth, height: window.innerHeight,
           focused: document.activeElement ? document.activeElement.textContent : null };`;

test('the last row menu opens upward inside the window, and "Pause" from it shows its notice', async () => {
  const url = await run.execute(`
    const buttons = document.querySelectorAll('.monitor-item .overflow-button');
    const button = buttons[buttons.length - 1];
    button.scrollIntoView({ block: 'end' });
    button.click();
    return button.closest('.monitor-item').querySelector('.monitor-url').textContent;`);
  const seen = await run.waitFor(() => run.execute(measure), 'the open menu');
  const { button, panel, width, height } = seen;
  assert.ok(button.bottom > height / 2, `the button sits in the lower half (${button.bottom} of ${height})`);
  assert.ok(panel.bottom <= button.top, `opened upward: panel ${JSON.stringify(panel)}, button ${JSON.stringify(button)}`);
  assert.ok(panel.top >= 8 && panel.left >= 8, JSON.stringify(panel));
  assert.ok(panel.right <= width - 8 + 0.5, `8 pixels inside the right edge: ${panel.right} of ${width}`);
  assert.ok(Math.abs(panel.right - Math.min(button.right, width - 8)) <= 1, 'right edges aligned unless clamped');
  assert.equal(seen.focused, 'Capture History');

  assert.ok(
    await run.execute(`
      const item = [...document.querySelectorAll('.overflow-panel [role="menuitem"]')].find((b) => b.textContent === 'Pause');
      if (!item) return false; item.click(); return true;`),
  );
  await run.waitFor(() => run.buttonNamed('Pause'), 'the pause dialog');
  assert.ok(await run.clickButton('Pause'));
  await run.waitFor(
    () =>
      run.execute(
        `return [...document.querySelectorAll('[role="status"]')].some((e) => e.textContent === 'Monitoring paused. History remains available.');`,
      ),
    'the pause notice',
  );
  const { pages } = await run.service.control('monitoring/list');
  assert.equal(pages.find((p) => p.url === url).state, 'paused');
});
