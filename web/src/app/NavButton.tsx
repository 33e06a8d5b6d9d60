import type { Section } from '../links/paths';
import { LineIcon } from '../widgets/icons';

export interface NavButtonProps {
  id: Section;
  label: string;
  current: boolean;
  onSection: (id: Section) => void;
}

export function NavButton({ id, label, current, onSection }: NavButtonProps) {
  return (
    <button
      type="button"
      class={current ? 'nav-button current' : 'nav-button'}
      aria-current={current ? 'page' : undefined}
      onClick={() => onSection(id)}
    >
      <LineIcon name={id} />
      <span>{label}</span>
    </button>
  );
}
