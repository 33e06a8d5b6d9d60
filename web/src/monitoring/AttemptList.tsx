import type { MonitoringAttempt } from './check-history-records';
import { AttemptRow } from './AttemptRow';
import './check-history.css';

export interface AttemptListProps {
  attempts: MonitoringAttempt[];
  showPage?: boolean;
  onOpenChange: (changeId: string) => void;
}

export function AttemptList({ attempts, showPage = true, onOpenChange }: AttemptListProps) {
  if (attempts.length === 0) return <p class="company-state">No monitoring executions yet.</p>;
  return (
    <ol class="history-list">
      {attempts.map((attempt) => (
        <AttemptRow key={attempt.id} attempt={attempt} showPage={showPage} onOpenChange={onOpenChange} />
      ))}
    </ol>
  );
}
