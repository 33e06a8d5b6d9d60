import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { reportEvidenceDownload } from '../analytics/evidence-download';
import { reportEvidenceViewed } from '../analytics/view-events';
import { downloadApiFile } from '../api/download-file';
import { errorText } from '../api/errors';
import { observationIdOf } from '../api/evidence-paths';
import { formatDateTime } from '../format/date-time';
import { BodyLayer } from './body-layer';
import { useFetchedImage } from './use-fetched-image';
import './screenshot-viewer.css';

export interface ScreenshotViewerProps {
  pageUrl: string;
  capturedAt?: string;
  imagePath: string;
  downloadPath: string;
  downloadFilename: string;
  onClose: () => void;
}

const minZoom = 1;
const maxZoom = 4;
const zoomStep = 0.5;
const loadFailure = 'The screenshot could not be loaded.';
// The viewer renders in a root of its own, where generated ids could repeat the page's.
let viewerCount = 0;

function ViewerWindow(props: ScreenshotViewerProps) {
  const [titleId] = useState(() => `screenshot-viewer-${++viewerCount}`);
  const [zoom, setZoom] = useState(minZoom);
  const [downloadError, setDownloadError] = useState<string | null>(null);
  const image = useFetchedImage(props.imagePath, loadFailure);
  // A decode failure belongs to the address it was reported for, so a newer image starts clean
  // whatever order the error event and the next render come in.
  const [brokenAddress, setBrokenAddress] = useState<string | null>(null);
  const dialogRef = useRef<HTMLDivElement>(null);
  const pictureRef = useRef<HTMLImageElement>(null);
  const onCloseRef = useRef(props.onClose);
  // eslint-disable-next-line react-hooks/refs -- the latest render's values, for callbacks made earlier
  onCloseRef.current = props.onClose;

  // Focus and the Escape key in the commit that shows the viewer: a key pressed as soon as it is on
  // screen is the viewer's.
  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onCloseRef.current();
    };
    window.addEventListener('keydown', onKey);
    dialogRef.current?.focus();
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // Viewed once it is drawn: bytes that do not decode were never seen.
  const viewed = () => {
    const observationId = observationIdOf(props.imagePath);
    if (observationId) reportEvidenceViewed(observationId);
  };

  // A computed width goes through the style API: the page's policy refuses style attributes.
  useLayoutEffect(() => {
    if (pictureRef.current) pictureRef.current.style.width = `${zoom * 100}%`;
  });

  const download = () => {
    setDownloadError(null);
    const { downloadPath, downloadFilename } = props;
    downloadApiFile(downloadPath, downloadFilename, { beforeSave: () => reportEvidenceDownload(downloadPath) }).catch(
      (failure: unknown) => setDownloadError(errorText(failure, 'The screenshot could not be downloaded.')),
    );
  };
  const shown = image.address;
  const failure = image.error ?? (shown !== null && shown === brokenAddress ? loadFailure : null);

  return (
    <div
      class="screenshot-viewer"
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
      tabIndex={-1}
      ref={dialogRef}
    >
      <div class="viewer-bar">
        <strong id={titleId} class="viewer-address">
          {props.pageUrl}
        </strong>
        {props.capturedAt !== undefined && <span class="viewer-time">{formatDateTime(props.capturedAt)}</span>}
        <span class="viewer-actions">
          <button
            type="button"
            class="quiet-button"
            disabled={zoom <= minZoom}
            onClick={() => setZoom((z) => Math.max(minZoom, z - zoomStep))}
          >
            Zoom out
          </button>
          <button
            type="button"
            class="quiet-button"
            disabled={zoom >= maxZoom}
            onClick={() => setZoom((z) => Math.min(maxZoom, z + zoomStep))}
          >
            Zoom in
          </button>
          <button type="button" class="quiet-button" onClick={download}>
            Download
          </button>
          <button type="button" class="quiet-button" onClick={() => props.onClose()}>
            Close
          </button>
        </span>
      </div>
      {downloadError && (
        <p class="viewer-error" role="alert">
          {downloadError}
        </p>
      )}
      <div class="viewer-stage">
        {failure ? (
          <p class="viewer-error" role="alert">
            {failure}
          </p>
        ) : shown ? (
          <img
            ref={pictureRef}
            src={shown}
            alt={`Screenshot of ${props.pageUrl}`}
            onLoad={viewed}
            onError={() => setBrokenAddress(shown)}
          />
        ) : (
          <p class="viewer-loading">Loading screenshot…</p>
        )}
      </div>
    </div>
  );
}

// A modal over the whole window; zoom starts at 1 each time it opens.
export function ScreenshotViewer(props: ScreenshotViewerProps) {
  return (
    <BodyLayer>
      <ViewerWindow {...props} />
    </BodyLayer>
  );
}
