import { memo } from 'preact/compat';
import { useState } from 'preact/hooks';
import { screenshotPath } from '../api/evidence-paths';
import { formatDateTime } from '../format/date-time';
import { isOutsideAddress } from '../links/classify-link';
import { ScreenshotViewer } from '../widgets/ScreenshotViewer';
import { actionLabel, durationText, outcomeLabel, triggerLabel } from './check-history-labels';
import type { MonitoringAttempt } from './check-history-records';
import { HistoryStatus, SummaryLine } from './HistoryStatus';

export interface AttemptRowProps {
  attempt: MonitoringAttempt;
  showPage: boolean;
  onOpenChange: (changeId: string) => void;
}

export const AttemptRow = memo(function AttemptRow({ attempt, showPage, onOpenChange }: AttemptRowProps) {
  const [viewing, setViewing] = useState(false);
  const outcome = outcomeLabel(attempt.outcome);
  const { changeId, observationId } = attempt;
  return (
    <li class="history-row">
      {showPage && (
        <p class="history-page">
          {isOutsideAddress(attempt.url) ? <a href={attempt.url}>{attempt.url}</a> : <span>{attempt.url}</span>}
        </p>
      )}
      <SummaryLine
        items={[
          formatDateTime(attempt.startedAt),
          triggerLabel(attempt.trigger),
          actionLabel(attempt.action),
          <HistoryStatus status={attempt.status} />,
          outcome && <strong>{outcome}</strong>,
          durationText(attempt.durationMs, attempt.status),
        ]}
      />
      {attempt.errorMessage && <p class="history-message">{attempt.errorMessage}</p>}
      {attempt.backfilled && <p class="history-note">Earlier manual request</p>}
      {(changeId || observationId) && (
        <div class="history-actions">
          {changeId && (
            <button type="button" class="quiet-button" onClick={() => onOpenChange(changeId)}>
              View change
            </button>
          )}
          {observationId && (
            <button type="button" class="quiet-button" onClick={() => setViewing(true)}>
              Screenshot
            </button>
          )}
        </div>
      )}
      {viewing && observationId && (
        <ScreenshotViewer
          pageUrl={attempt.url}
          capturedAt={attempt.finishedAt ?? attempt.startedAt}
          imagePath={screenshotPath(observationId)}
          downloadPath={`${screenshotPath(observationId)}?download=1`}
          downloadFilename="screenshot.png"
          onClose={() => setViewing(false)}
        />
      )}
    </li>
  );
});
