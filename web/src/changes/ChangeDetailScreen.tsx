import { useEffect, useState } from 'preact/hooks';
import { reportChangeViewed, reportIntelligenceViewed } from '../analytics/view-events';
import { formatDateTime } from '../format/date-time';
import { useLoad } from '../loading/use-load';
import { LoadErrorState } from '../widgets/LoadErrorState';
import { getChange } from './change-client';
import type { ChangeDetail } from './change-records';
import { facetSummary } from './change-text';
import { DiffBlock } from './DiffBlock';
import { EvidenceDownloads } from './EvidenceDownloads';
import { IntelligenceAnalysis } from './IntelligenceAnalysis';
import { ScreenshotFigure } from './ScreenshotFigure';
import { StructuredChanges } from './StructuredChanges';
import './changes.css';

export interface ChangeDetailScreenProps {
  changeId: string;
  onChanges: () => void;
  onOpenCompany: (companyId: string) => void;
}

export function ChangeDetailScreen({ changeId, onChanges, onOpenCompany }: ChangeDetailScreenProps) {
  // "Try again" is a new key: the screenshots of the earlier load go with it.
  const [reload, setReload] = useState(0);
  const loadKey = `${changeId}\n${reload}`;
  const { state } = useLoad(loadKey, (signal) => getChange(changeId, signal), 'The change could not be loaded.');
  const ready = state.status === 'ready' ? state.data : null;

  useEffect(() => {
    if (!ready) return;
    reportChangeViewed(ready.id);
    if (ready.intelligence.interpretation === 'current' && ready.intelligence.events.length > 0)
      reportIntelligenceViewed(ready.id);
  }, [ready]);

  return (
    <section class="change-detail-screen">
      <div class="page-head">
        <div>
          <h1>Change</h1>
          <p>Factual difference between two retained observations.</p>
        </div>
        <div class="page-head-actions">
          <button type="button" class="quiet-button" onClick={onChanges}>
            Changes
          </button>
        </div>
      </div>
      {state.status === 'loading' && <p class="company-state panel">Loading change…</p>}
      {state.status === 'error' && <LoadErrorState message={state.message} onRetry={() => setReload((n) => n + 1)} />}
      {/* Keyed by the load, so the screenshots' failures clear when the change loads again. */}
      {ready && <ChangeBody key={loadKey} change={ready} onOpenCompany={onOpenCompany} />}
    </section>
  );
}

function ChangeBody({ change, onOpenCompany }: { change: ChangeDetail; onOpenCompany: (companyId: string) => void }) {
  const { before, after, factualPayload: payload } = change;
  return (
    <div class="change-detail">
      <div class="detail-summary panel">
        <div class="detail-companies">
          {change.companies.map((company) => (
            <button key={company.id} type="button" class="quiet-button" onClick={() => onOpenCompany(company.id)}>
              {company.name}
            </button>
          ))}
        </div>
        <p class="detail-address">{change.canonicalUrl}</p>
        {change.country && <p>Geographic capture from {change.country}</p>}
        <p class="muted">Retained {formatDateTime(change.createdAt)}</p>
        <ul class="chips">
          {facetSummary(change).map((text) => (
            <li key={text} class="chip">
              {text}
            </li>
          ))}
        </ul>
        <dl class="detail-facts">
          <dt>Before capture</dt>
          <dd>{formatDateTime(before.capturedAt)}</dd>
          <dt>After capture</dt>
          <dd>{formatDateTime(after.capturedAt)}</dd>
          <dt>HTTP status</dt>
          <dd>
            {before.httpStatus} → {after.httpStatus}
          </dd>
          <dt>Final URL</dt>
          <dd>
            {before.finalUrl} → {after.finalUrl}
          </dd>
        </dl>
        {payload.http_status && (
          <p>
            HTTP status changed from {payload.http_status.before} to {payload.http_status.after}.
          </p>
        )}
        {payload.final_url && (
          <p>
            Final URL changed from {payload.final_url.before} to {payload.final_url.after}.
          </p>
        )}
      </div>
      {payload.text && (
        <section class="detail-section panel" aria-label="Stored text diff">
          <h2>Text</h2>
          <DiffBlock unifiedDiff={payload.text.unifiedDiff} />
          {payload.text.truncated && <p class="muted">Diff truncated</p>}
        </section>
      )}
      <section class="detail-section screenshots" aria-label="Before and after screenshots">
        <ScreenshotFigure
          side="Before"
          observationId={before.id}
          capturedAt={before.capturedAt}
          canonicalUrl={change.canonicalUrl}
        />
        <ScreenshotFigure
          side="After"
          observationId={after.id}
          capturedAt={after.capturedAt}
          canonicalUrl={change.canonicalUrl}
        />
      </section>
      <section class="detail-section panel" aria-label="Download evidence">
        <h2>Evidence</h2>
        <EvidenceDownloads
          observationId={before.id}
          label={`Before ${formatDateTime(before.capturedAt)}`}
          pageUrl={change.canonicalUrl}
          capturedAt={before.capturedAt}
        />
        <EvidenceDownloads
          observationId={after.id}
          label={`After ${formatDateTime(after.capturedAt)}`}
          pageUrl={change.canonicalUrl}
          capturedAt={after.capturedAt}
        />
      </section>
      <StructuredChanges structured={change.structuredChanges} />
      <IntelligenceAnalysis intelligence={change.intelligence} />
    </div>
  );
}
