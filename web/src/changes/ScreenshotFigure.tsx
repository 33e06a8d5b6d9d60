import { useState } from 'preact/hooks';
import { reportEvidenceViewed } from '../analytics/view-events';
import { screenshotPath } from '../api/evidence-paths';
import { formatDateTime } from '../format/date-time';
import { useFetchedImage } from '../widgets/use-fetched-image';

export interface ScreenshotFigureProps {
  side: 'Before' | 'After';
  observationId: string;
  capturedAt: string;
  canonicalUrl: string;
}

const failure = 'The screenshot could not be loaded.';

// One side of a change; a failure here stays in this figure and never stops the rest.
export function ScreenshotFigure({ side, observationId, capturedAt, canonicalUrl }: ScreenshotFigureProps) {
  const image = useFetchedImage(screenshotPath(observationId), failure);
  const [broken, setBroken] = useState(false);
  const failed = image.error !== null || broken;
  return (
    <figure class="screenshot-figure">
      {failed ? (
        <p class="company-error">{failure}</p>
      ) : (
        image.address && (
          // Viewed once it is drawn: bytes that do not decode were never seen.
          <img
            src={image.address}
            alt={`${side} screenshot of ${canonicalUrl}`}
            onLoad={() => reportEvidenceViewed(observationId)}
            onError={() => setBroken(true)}
          />
        )
      )}
      <figcaption>
        {side} {formatDateTime(capturedAt)}
      </figcaption>
    </figure>
  );
}
