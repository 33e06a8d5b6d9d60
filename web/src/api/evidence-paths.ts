// Where the evidence of one observation lives, and the names its downloads are saved under.

export function observationPath(observationId: string): string {
  return `/v1/observations/${encodeURIComponent(observationId)}`;
}

export function screenshotPath(observationId: string): string {
  return `${observationPath(observationId)}/artifacts/screenshot`;
}

export function evidenceFiles(observationId: string): { label: string; path: string; filename: string }[] {
  const base = observationPath(observationId);
  return [
    { label: 'Rendered text', path: `${base}/artifacts/rendered_text`, filename: 'rendered.txt' },
    { label: 'HTML source', path: `${base}/artifacts/replayable_source`, filename: 'source.html' },
    { label: 'Extraction', path: `${base}/artifacts/structured_extraction`, filename: 'extraction.json' },
    { label: 'Evidence package', path: `${base}/package`, filename: `evidence-${observationId}.zip` },
  ];
}

// The observation an image path belongs to, or null (a geographic capture's image has none).
export function observationIdOf(path: string): string | null {
  const match = /\/observations\/([^/?#]+)/.exec(path);
  if (!match) return null;
  try {
    return decodeURIComponent(match[1]);
  } catch {
    return match[1];
  }
}
