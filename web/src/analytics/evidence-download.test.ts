import { beforeEach, describe, expect, test } from 'vitest';
import { evidenceDownloadEventId, reportEvidenceDownload } from './evidence-download';

beforeEach(() => sessionStorage.clear());

describe('evidence downloads', () => {
  test.each([
    ['/v1/observations/o1/package', 'evidence_downloaded:o1:package'],
    ['/v1/geographic-captures/g9/package?x=1', 'evidence_downloaded:g9:package'],
    ['/v1/observations/o1/artifacts/rendered_text', 'evidence_downloaded:o1:text'],
    ['/v1/observations/o1/artifacts/replayable_source', 'evidence_downloaded:o1:source'],
    ['/v1/observations/o1/artifacts/structured_extraction', 'evidence_downloaded:o1:extraction'],
    ['/v1/observations/o1/artifacts/screenshot', 'evidence_downloaded:o1:screenshot'],
    ['/v1/observations/o1/artifacts/other', 'evidence_downloaded:o1:artifact'],
    ['/v1/observations/o1?x=1/artifacts/a', 'evidence_downloaded:o1:artifact'],
    ['/v1/observations/o1/summary', null],
    ['/v1/changes/c1/package', null],
  ])('evidence event for %s', (address, expected) => {
    expect(evidenceDownloadEventId(address)).toBe(expected);
  });

  test('only evidence addresses are reported', () => {
    reportEvidenceDownload('/v1/changes/c1/export?format=csv');
    reportEvidenceDownload('/v1/observations/o2/artifacts/screenshot');
    expect(JSON.parse(sessionStorage.getItem('quorvane.tk.sent') ?? '[]')).toEqual(['evidence_downloaded:o2:screenshot']);
  });
});
