import { useId } from 'preact/hooks';
import { normalizePageSize, pageSizes, savePageSize } from './page-size';

export interface PageSizeSelectProps {
  listId?: string;
  value: number;
  onChange: (size: number) => void;
}

export function PageSizeSelect({ listId, value, onChange }: PageSizeSelectProps) {
  const selectId = useId();
  return (
    <span class="page-size-select">
      <label for={selectId}>Per page</label>
      <select
        id={selectId}
        aria-label="Items per page"
        value={String(normalizePageSize(value))}
        onChange={(event) => {
          const chosen = Number((event.currentTarget as HTMLSelectElement).value);
          onChange(listId ? savePageSize(listId, chosen) : normalizePageSize(chosen));
        }}
      >
        {pageSizes.map((size) => (
          <option key={size} value={String(size)}>
            {size}
          </option>
        ))}
      </select>
    </span>
  );
}
