import { render } from 'preact';
import { afterEach, describe, expect, test } from 'vitest';
import { MonitorActionDialog } from './MonitorActionDialog';

let host: HTMLElement | undefined;
afterEach(() => {
  if (host) render(null, host);
  host?.remove();
});

describe('monitor action dialog', () => {
  // Rendered without a test wrapper that runs effects early: what the dialog does by the end of
  // the commit that shows it is all a key pressed at once can meet.
  test.each([
    ['pause', 'Pause'],
    ['replace', ''],
  ] as const)('%s: focus is in the dialog as soon as it is on screen', (action, focusedText) => {
    host = document.body.appendChild(document.createElement('div'));
    render(<MonitorActionDialog action={action} saving={false} onConfirm={() => {}} onCancel={() => {}} />, host);
    const focused = document.activeElement as HTMLElement;
    expect(host.contains(focused)).toBe(true);
    expect(focused.textContent).toBe(focusedText);
    if (action === 'replace') expect(focused.tagName).toBe('INPUT');
  });
});
