import { reportEvidenceDownload } from '../analytics/evidence-download';
import { downloadApiFile } from '../api/download-file';
import { errorText } from '../api/errors';

export interface DownloadButtonProps {
  path: string;
  filename: string;
  label: string;
  // Called with nothing when a download starts, and with the message when it fails.
  onError: (message?: string) => void;
}

// No busy state on purpose: two clicks start two downloads.
export function DownloadButton({ path, filename, label, onError }: DownloadButtonProps) {
  const download = () => {
    onError(undefined);
    downloadApiFile(path, filename, { beforeSave: () => reportEvidenceDownload(path) }).catch((failure: unknown) =>
      onError(errorText(failure, 'The download could not be completed.')),
    );
  };
  return (
    <button type="button" class="quiet-button" onClick={download}>
      {label}
    </button>
  );
}
