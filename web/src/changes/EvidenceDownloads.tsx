import { useState } from 'preact/hooks';
import { evidenceFiles, screenshotPath } from '../api/evidence-paths';
import { AlertLine } from '../widgets/AlertLine';
import { DownloadButton } from '../widgets/DownloadButton';
import { ScreenshotViewer } from '../widgets/ScreenshotViewer';

export interface EvidenceDownloadsProps {
  observationId: string;
  label: string;
  pageUrl: string;
  capturedAt: string;
}

export function EvidenceDownloads({ observationId, label, pageUrl, capturedAt }: EvidenceDownloadsProps) {
  const [error, setError] = useState<string | undefined>(undefined);
  const [viewing, setViewing] = useState(false);
  const imagePath = screenshotPath(observationId);
  return (
    <div class="evidence-downloads">
      <p class="muted">{label}</p>
      <div class="evidence-row">
        <button
          type="button"
          class="quiet-button"
          onClick={() => {
            setError(undefined);
            setViewing(true);
          }}
        >
          Screenshot
        </button>
        {evidenceFiles(observationId).map((file) => (
          <DownloadButton
            key={file.label}
            path={file.path}
            filename={file.filename}
            label={file.label}
            onError={setError}
          />
        ))}
      </div>
      <AlertLine message={error} />
      {viewing && (
        <ScreenshotViewer
          pageUrl={pageUrl}
          capturedAt={capturedAt}
          imagePath={imagePath}
          downloadPath={`${imagePath}?download=1`}
          downloadFilename="screenshot.png"
          onClose={() => setViewing(false)}
        />
      )}
    </div>
  );
}
