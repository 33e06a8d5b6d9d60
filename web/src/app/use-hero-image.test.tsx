import { cleanup, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { useHeroImage } from './use-hero-image';

let outcome: 'load' | 'error';
const images: FakeImage[] = [];
let decoded: Promise<void>;
class FakeImage {
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  constructor() {
    images.push(this);
  }
  decode() {
    return decoded;
  }
  set src(_value: string) {
    queueMicrotask(() => (outcome === 'load' ? this.onload?.() : this.onerror?.()));
  }
}

let shown: (string | null)[];
function Probe({ address }: { address: string }) {
  shown.push(useHeroImage(address));
  return null;
}

const createObjectURL = vi.fn((_blob: Blob) => 'blob:hero');
const revokeObjectURL = vi.fn();

beforeEach(() => {
  shown = [];
  decoded = Promise.resolve();
  vi.stubGlobal('Image', FakeImage);
  URL.createObjectURL = createObjectURL;
  URL.revokeObjectURL = revokeObjectURL;
  createObjectURL.mockClear();
  revokeObjectURL.mockClear();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

test('a picture that loads is used by its address', async () => {
  outcome = 'load';
  render(<Probe address="./assets/hero.webp" />);
  await waitFor(() => expect(shown.at(-1)).toBe('./assets/hero.webp'));
  expect(shown[0]).toBeNull();
});

test('a loaded picture is used once it is decoded, and also when decoding fails', async () => {
  outcome = 'load';
  let finishDecoding = () => {};
  decoded = new Promise((resolve) => (finishDecoding = resolve));
  render(<Probe address="./assets/hero.webp" />);
  await new Promise((resolve) => setTimeout(resolve, 20));
  expect(shown.at(-1)).toBeNull();
  finishDecoding();
  await waitFor(() => expect(shown.at(-1)).toBe('./assets/hero.webp'));

  cleanup();
  shown = [];
  decoded = Promise.reject(new Error('cannot decode'));
  render(<Probe address="./assets/other.webp" />);
  await waitFor(() => expect(shown.at(-1)).toBe('./assets/other.webp'));
});

test('a refused picture is fetched again and shown as PNG; the object address is released', async () => {
  outcome = 'error';
  const fetchMock = vi.fn(async () => new Response(new Uint8Array([0x89, 0x50, 0x4e, 0x47])));
  vi.stubGlobal('fetch', fetchMock);
  const { unmount } = render(<Probe address="./assets/hero.webp" />);
  await waitFor(() => expect(shown.at(-1)).toBe('blob:hero'));
  expect(fetchMock).toHaveBeenCalledWith('./assets/hero.webp');
  expect(createObjectURL.mock.calls[0][0].type).toBe('image/png');
  unmount();
  await waitFor(() => expect(revokeObjectURL).toHaveBeenCalledWith('blob:hero'));
});

test('when the fetch fails too there is no picture', async () => {
  outcome = 'error';
  const fetchMock = vi.fn(async () => new Response('missing', { status: 404 }));
  vi.stubGlobal('fetch', fetchMock);
  render(<Probe address="./assets/hero.webp" />);
  await waitFor(() => expect(fetchMock).toHaveBeenCalled());
  await new Promise((resolve) => setTimeout(resolve, 10));
  expect(shown.every((value) => value === null)).toBe(true);
  expect(createObjectURL).not.toHaveBeenCalled();
});

test('a late result after unmounting is dropped', async () => {
  outcome = 'error';
  let answer: (response: Response) => void = () => undefined;
  vi.stubGlobal('fetch', () => new Promise<Response>((resolve) => (answer = resolve)));
  const { unmount } = render(<Probe address="./assets/hero.webp" />);
  await new Promise((resolve) => setTimeout(resolve, 0));
  unmount();
  // Effect clean-ups run after the unmount itself has returned; they detach the image.
  await waitFor(() => expect(images.at(-1)?.onerror).toBeNull());
  answer(new Response(new Uint8Array([1])));
  await new Promise((resolve) => setTimeout(resolve, 10));
  expect(createObjectURL).not.toHaveBeenCalled();
});
