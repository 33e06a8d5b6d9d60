export interface AttemptPagerProps {
  offset: number;
  limit: number;
  hasMore: boolean;
  onOffset: (offset: number) => void;
}

export function AttemptPager({ offset, limit, hasMore, onOffset }: AttemptPagerProps) {
  return (
    <div class="history-pager">
      <button
        type="button"
        class="quiet-button"
        disabled={offset <= 0}
        onClick={() => onOffset(Math.max(0, offset - limit))}
      >
        Previous
      </button>
      <button type="button" class="quiet-button" disabled={!hasMore} onClick={() => onOffset(offset + limit)}>
        Next
      </button>
    </div>
  );
}
