import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { reportEvidenceDownload } from '../analytics/evidence-download';
import { reply } from '../test-support/fake-native';
import { base64ToBytes, bytesToBase64 } from './base64';
import { resetClientState } from './client';
import { downloadApiFile } from './download-file';
import { ApiError } from './errors';
import { noHost } from './host';
import { changeHost } from '../test-support/test-host';

beforeEach(() => {
  resetClientState();
  changeHost({ apiBase: 'https://api.example.test/' });
  changeHost({ token: async () => 'token-1' });
  sessionStorage.clear();
});
afterEach(() => {
  changeHost({ send: null });
  changeHost({ openExternal: noHost.openExternal, saveDownload: noHost.saveDownload });
});

describe('downloads', () => {
  const sizes = [0, 1, 8191, 8192, 8193, 24577];
  const strictBase64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

  test.each(sizes)('%i bytes are saved as one base64 text that decodes strictly to the same bytes', async (size) => {
    const body = new Uint8Array(size);
    for (let i = 0; i < size; i++) body[i] = (i * 151 + 7) % 256;
    changeHost({
      send: async () => ({
        status: 200,
        contentType: 'application/octet-stream',
        bodyBase64: Buffer.from(body).toString('base64'),
        workspaceId: null,
      }),
    });
    const saveDownload = vi.fn(async () => undefined);
    changeHost({ openExternal: async () => undefined, saveDownload });
    await downloadApiFile('/v1/exports/1', 'export.bin');
    const [filename, text] = saveDownload.mock.calls[0] as unknown as [string, string];
    expect(filename).toBe('export.bin');
    expect(text).toMatch(strictBase64);
    expect(Buffer.from(text, 'base64').equals(Buffer.from(body))).toBe(true);
    expect(base64ToBytes(bytesToBase64(body))).toEqual(body);
  });

  test('a failed download fails with the service message or the fallback, without a status', async () => {
    changeHost({ openExternal: async () => undefined, saveDownload: vi.fn() });
    changeHost({ send: async () => reply(404, { error: 'gone', message: 'The export has expired.' }) });
    const beforeSave = vi.fn();
    const failure = await downloadApiFile('/v1/exports/1', 'x', { beforeSave }).catch((e: unknown) => e);
    expect(beforeSave).not.toHaveBeenCalled();
    expect(failure).not.toBeInstanceOf(ApiError);
    expect((failure as Error).message).toBe('The export has expired.');
    changeHost({ send: async () => reply(500, 'nope') });
    await expect(downloadApiFile('/v1/exports/2', 'x')).rejects.toThrow('The download could not be completed.');
  });

  test('a failing save fails the download with the sentence, after the event was reported', async () => {
    changeHost({ send: async () => reply(200, 'bytes') });
    changeHost({
      openExternal: async () => undefined,
      saveDownload: () => Promise.reject('The file could not be saved.'),
    });
    const address = '/v1/observations/o1/package';
    await expect(downloadApiFile(address, 'p.zip', { beforeSave: () => reportEvidenceDownload(address) })).rejects.toBe(
      'The file could not be saved.',
    );
    expect(JSON.parse(sessionStorage.getItem('quorvane.tk.sent') ?? '[]')).toContain('evidence_downloaded:o1:package');
  });
});
