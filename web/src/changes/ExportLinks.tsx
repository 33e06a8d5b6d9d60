import { useState } from 'preact/hooks';
import { DownloadButton } from '../widgets/DownloadButton';

// At most 100 changes per export, whatever the page size of the list beside it.
export function exportPath(path: string, format: 'csv' | 'json'): string {
  return `${path}${path.includes('?') ? '&' : '?'}format=${format}&limit=100`;
}

export function ExportLinks({ path }: { path: string }) {
  const [error, setError] = useState<string | undefined>(undefined);
  return (
    <span class="export-links">
      <DownloadButton
        path={exportPath(path, 'csv')}
        filename="quorvane-changes.csv"
        label="Export CSV"
        onError={setError}
      />
      <DownloadButton
        path={exportPath(path, 'json')}
        filename="quorvane-changes.json"
        label="Export JSON"
        onError={setError}
      />
      {error && (
        <span class="export-error" role="alert">
          {error}
        </span>
      )}
    </span>
  );
}
