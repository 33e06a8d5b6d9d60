import { memo } from 'preact/compat';
import { useState } from 'preact/hooks';
import { formatDateTime } from '../format/date-time';
import { DownloadButton } from '../widgets/DownloadButton';
import { ScreenshotViewer } from '../widgets/ScreenshotViewer';
import {
  actionLabel,
  captureArtifactBase,
  captureFileBase,
  captureHasEvidence,
  durationText,
  localRegionName,
  outcomeLabel,
  triggerLabel,
} from './check-history-labels';
import type { MonitoringCapture } from './check-history-records';
import { HistoryStatus, SummaryLine } from './HistoryStatus';

export interface CaptureRowProps {
  capture: MonitoringCapture;
  onOpenChange: (changeId: string) => void;
  onError: (message: string) => void;
}

const artifacts = [
  { label: 'Rendered text', kind: 'rendered_text', extension: 'txt' },
  { label: 'HTML', kind: 'replayable_source', extension: 'html' },
  { label: 'Extraction', kind: 'structured_extraction', extension: 'json' },
];

export const CaptureRow = memo(function CaptureRow({ capture, onOpenChange, onError }: CaptureRowProps) {
  const [viewing, setViewing] = useState(false);
  const standard = capture.kind === 'standard';
  const outcome = standard ? outcomeLabel(capture.outcome) : null;
  const evidence = captureHasEvidence(capture);
  const base = captureArtifactBase(capture);
  const fileBase = captureFileBase(capture);
  const { changeId } = capture;
  return (
    <li class="history-row">
      <SummaryLine
        items={[
          formatDateTime(capture.occurredAt),
          standard ? 'Standard' : 'Geographic',
          capture.country && localRegionName(capture.country),
          capture.trigger && triggerLabel(capture.trigger),
          capture.action && actionLabel(capture.action),
          <HistoryStatus status={capture.status} />,
          outcome && <strong>{outcome}</strong>,
          standard && capture.status !== 'queued' && durationText(capture.durationMs, capture.status),
        ]}
      />
      {capture.message && <p class="history-message">{capture.message}</p>}
      {capture.backfilled && <p class="history-note">Earlier manual request</p>}
      {(changeId || evidence) && (
        <div class="history-actions">
          {changeId && (
            <button type="button" class="quiet-button" onClick={() => onOpenChange(changeId)}>
              View change
            </button>
          )}
          {evidence && (
            <>
              <button type="button" class="quiet-button" onClick={() => setViewing(true)}>
                Screenshot
              </button>
              {artifacts.map((artifact) => (
                <DownloadButton
                  key={artifact.kind}
                  label={artifact.label}
                  path={`${base}/${artifact.kind}`}
                  filename={`${fileBase}.${artifact.extension}`}
                  onError={(message) => {
                    if (message !== undefined) onError('Evidence could not be downloaded.');
                  }}
                />
              ))}
            </>
          )}
        </div>
      )}
      {viewing && (
        <ScreenshotViewer
          pageUrl={capture.url}
          capturedAt={capture.finishedAt ?? capture.occurredAt}
          imagePath={`${base}/screenshot`}
          downloadPath={`${base}/screenshot`}
          downloadFilename={`${fileBase}.png`}
          onClose={() => setViewing(false)}
        />
      )}
    </li>
  );
});
