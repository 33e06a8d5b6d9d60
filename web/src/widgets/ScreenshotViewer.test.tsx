import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { render as renderNow } from 'preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ExportLinks } from '../changes/ExportLinks';
import { afterReplies } from '../test-support/after-replies';
import { reply } from '../test-support/fake-native';
import { installService, png } from '../test-support/fake-service';
import { uuid } from '../test-support/uuid';
import { ScreenshotViewer } from './ScreenshotViewer';

const observationId = uuid(7);
const imagePath = `/v1/observations/${observationId}/artifacts/screenshot`;
let created: string[];
let revoked: string[];

beforeEach(() => {
  created = [];
  revoked = [];
  URL.createObjectURL = vi.fn(() => {
    created.push(`blob:${created.length}`);
    return created[created.length - 1];
  });
  URL.revokeObjectURL = vi.fn((address: string) => void revoked.push(address));
});
// Leaving releases every image address at once.
afterEach(() => {
  cleanup();
  expect(revoked).toEqual(created);
});

function open(overrides: Partial<Parameters<typeof ScreenshotViewer>[0]> = {}) {
  const onClose = vi.fn();
  const view = render(
    <ScreenshotViewer
      pageUrl="https://northwind.example/pricing"
      capturedAt="2026-03-04T10:00:00Z"
      imagePath={imagePath}
      downloadPath={`${imagePath}?download=1`}
      downloadFilename="screenshot.png"
      onClose={onClose}
      {...overrides}
    />,
  );
  return { onClose, ...view };
}

describe('ScreenshotViewer', () => {
  test('shows the image in a modal at the end of the body, reports the view, and zooms from 1 to 4 by halves', async () => {
    const service = installService([(_r, url) => (url.pathname === imagePath ? png() : undefined)]);
    open();
    const dialog = screen.getByRole('dialog', { name: 'https://northwind.example/pricing' });
    expect(document.body.lastElementChild?.contains(dialog)).toBe(true);
    const image = await screen.findByRole('img', { name: 'Screenshot of https://northwind.example/pricing' });
    expect(image).toHaveAttribute('src', 'blob:0');
    fireEvent.load(image);
    await waitFor(() =>
      expect(service.events).toContainEqual([
        'evidence_viewed',
        expect.objectContaining({
          event_id: `evidence_viewed:${observationId}`,
          action: 'view_evidence',
          outcome: 'viewed',
        }),
      ]),
    );

    const zoomIn = screen.getByRole('button', { name: 'Zoom in' });
    const zoomOut = screen.getByRole('button', { name: 'Zoom out' });
    expect(zoomOut).toBeDisabled();
    expect(image.style.width).toBe('100%');
    for (let i = 0; i < 6; i += 1) fireEvent.click(zoomIn);
    expect(zoomIn).toBeDisabled();
    expect(image.style.width).toBe('400%');
    for (let i = 0; i < 6; i += 1) fireEvent.click(zoomOut);
    expect(zoomOut).toBeDisabled();
    expect(image.style.width).toBe('100%');
  });

  test('the view counts once the image is drawn: bytes that do not decode are not a view', async () => {
    const service = installService([(_r, url) => (url.pathname === imagePath ? png() : undefined)]);
    // The decode fails the moment the image is in the document, before the frame in which that
    // render's effects run: the order a fast failure takes on a busy machine.
    const failedAtOnce = new Promise<void>((resolve) => {
      const watcher = new MutationObserver(() => {
        const image = document.querySelector('.screenshot-viewer img');
        if (!image) return;
        watcher.disconnect();
        fireEvent.error(image);
        resolve();
      });
      watcher.observe(document.body, { childList: true, subtree: true });
    });
    open();
    await failedAtOnce;
    expect(await screen.findByRole('alert')).toHaveTextContent('The screenshot could not be loaded.');
    // The render's own effects have run since (next frame): the failure is still shown.
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    expect(screen.getByRole('alert')).toHaveTextContent('The screenshot could not be loaded.');
    expect(screen.queryByRole('img')).toBeNull();
    expect(service.events.filter(([type]) => type === 'evidence_viewed')).toEqual([]);
  });

  test('Escape closes it while open and does nothing once it is gone; the image address is released', async () => {
    installService([(_r, url) => (url.pathname === imagePath ? png() : undefined)]);
    const { onClose, unmount } = open();
    await screen.findByRole('img');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    unmount();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(revoked).toEqual(['blob:0']);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  // Rendered without a test wrapper that runs effects early: what the viewer does by the end of
  // the commit that shows it is all a key pressed at once can meet.
  test('focus is in the viewer and Escape closes it as soon as it is on screen', () => {
    installService([(_r, url) => (url.pathname === imagePath ? png() : undefined)]);
    const host = document.body.appendChild(document.createElement('div'));
    const onClose = vi.fn();
    renderNow(
      <ScreenshotViewer
        pageUrl="https://northwind.example/pricing"
        imagePath={imagePath}
        downloadPath={imagePath}
        downloadFilename="screenshot.png"
        onClose={onClose}
      />,
      host,
    );
    try {
      expect(document.activeElement).toBe(document.querySelector('.screenshot-viewer'));
      fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
      expect(onClose).toHaveBeenCalledTimes(1);
    } finally {
      renderNow(null, host);
      host.remove();
    }
  });

  test('a reply that comes after closing leaves no image address behind', async () => {
    let release: (() => void) | undefined;
    installService([() => new Promise((resolve) => (release = () => resolve(png())))]);
    const { unmount } = open();
    await waitFor(() => expect(release).toBeDefined());
    unmount();
    release!();
    await afterReplies();
    expect(created).toEqual([]);
  });

  test.each([
    ['with a service message', reply(404, { error: 'gone', message: 'The capture expired.' }), 'The capture expired.'],
    ['without one', reply(500, 'oops'), 'The screenshot could not be loaded.'],
  ])('a failed image shows its alert %s', async (_label, answer, text) => {
    installService([() => answer]);
    open();
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(screen.queryByText('Loading screenshot…')).toBeNull();
  });

  test('an image that is not an observation reports no view; a failed download shows its alert', async () => {
    const service = installService([
      (_r, url) => (url.pathname.endsWith('/image') && url.search === '' ? png() : undefined),
    ]);
    open({
      imagePath: '/v1/geographic-captures/c1/image',
      downloadPath: '/v1/geographic-captures/c1/image?download=1',
    });
    fireEvent.load(await screen.findByRole('img'));
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('No such thing.');
    expect(service.events.filter(([type]) => type === 'evidence_viewed')).toEqual([]);
  });

  test('Download saves the screenshot and reports the evidence download', async () => {
    const service = installService([(_r, url) => (url.pathname === imagePath ? png() : undefined)]);
    open();
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    await waitFor(() => expect(service.saved).toEqual([{ filename: 'screenshot.png', bodyBase64: 'iVBORw0KGgo=' }]));
    expect(service.paths()).toContain(`${imagePath}?download=1`);
    expect(service.events.map(([, record]) => record.event_id)).toContain(
      `evidence_downloaded:${observationId}:screenshot`,
    );
  });
});

describe('ExportLinks', () => {
  test('each button asks for at most 100 changes in its format; a failure shows until the next click', async () => {
    let fail = true;
    const service = installService([
      (_r, url) => (url.pathname === '/v1/changes/export' ? (fail ? reply(503, {}) : reply(200, 'a,b')) : undefined),
    ]);
    render(<ExportLinks path="/v1/changes/export" />);
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('The download could not be completed.');
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Export JSON' }));
    expect(screen.queryByRole('alert')).toBeNull();
    await waitFor(() => expect(service.saved.map((file) => file.filename)).toEqual(['quorvane-changes.json']));
    expect(service.paths()).toEqual([
      '/v1/changes/export?format=csv&limit=100',
      '/v1/changes/export?format=json&limit=100',
    ]);
    expect(service.events).toEqual([]);
  });
});
