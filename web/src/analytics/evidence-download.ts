import { track } from './track';

const evidenceKinds: [string, string][] = [
  ['rendered_text', 'text'],
  ['replayable_source', 'source'],
  ['structured_extraction', 'extraction'],
  ['screenshot', 'screenshot'],
];

// The event id of a download of an observation's or a capture's evidence, or null for any other
// file (exports, reports).
export function evidenceDownloadEventId(address: string): string | null {
  const owner = /\/(?:observations|geographic-captures)\/([^/?]+)/.exec(address);
  if (!owner || !(address.includes('/artifacts/') || address.includes('/package'))) return null;
  const kind = address.includes('/package')
    ? 'package'
    : (evidenceKinds.find(([marker]) => address.includes(marker))?.[1] ?? 'artifact');
  return `evidence_downloaded:${owner[1]}:${kind}`;
}

// Pass as `beforeSave` of `downloadApiFile`: the download counts once its bytes have arrived,
// whether or not saving them then succeeds.
export function reportEvidenceDownload(address: string): void {
  const eventId = evidenceDownloadEventId(address);
  if (eventId) track('evidence_downloaded', { eventId, action: 'download_evidence', outcome: 'downloaded' });
}
