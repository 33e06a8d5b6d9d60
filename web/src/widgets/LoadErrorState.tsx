// The error state of a screen's load: its message and the way to load again.
export function LoadErrorState({ message, onRetry }: { message: string; onRetry: () => void }) {
  return (
    <div class="company-state panel" role="alert">
      <p class="company-error">{message}</p>
      <button type="button" class="quiet-button" onClick={onRetry}>
        Try again
      </button>
    </div>
  );
}
