import { useId, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { menuPlacement, type MenuPlacement } from './menu-placement';

export interface OverflowMenuItem {
  id: string;
  label: string;
  disabled?: boolean;
  hint?: string;
  onSelect: () => void;
}

export interface OverflowMenuProps {
  label: string;
  items: OverflowMenuItem[];
}

export function OverflowMenu({ label, items }: OverflowMenuProps) {
  const [open, setOpen] = useState(false);
  const placementRef = useRef<MenuPlacement | null>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const wrapperRef = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const itemsKey = items.map((item) => `${item.id}:${item.disabled === true}`).join(',');

  // Placed before the first paint and again when the items, the window size or any scroll
  // position changes; written through the style API since the page's policy refuses inline
  // style attributes, and only when it differs.
  useLayoutEffect(() => {
    if (!open) return undefined;
    const place = () => {
      const anchor = buttonRef.current;
      const menu = panelRef.current;
      if (!anchor || !menu) return;
      const next = menuPlacement(
        anchor.getBoundingClientRect(),
        { width: menu.offsetWidth, height: menu.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      );
      const last = placementRef.current;
      if (last && last.left === next.left && last.top === next.top) return;
      placementRef.current = next;
      menu.style.left = `${next.left}px`;
      menu.style.top = `${next.top}px`;
    };
    placementRef.current = null;
    place();
    window.addEventListener('resize', place);
    document.addEventListener('scroll', place, true);
    return () => {
      window.removeEventListener('resize', place);
      document.removeEventListener('scroll', place, true);
    };
  }, [open, itemsKey]);

  // Focus moves in the same commit that shows the panel, so a key pressed right after opening
  // already lands in the menu.
  useLayoutEffect(() => {
    if (!open) return undefined;
    const buttons = menuButtons();
    const first = items.findIndex((item) => !item.disabled);
    buttons[first === -1 ? 0 : first]?.focus();
    const onPointer = (event: Event) => {
      if (wrapperRef.current && event.target instanceof Node && wrapperRef.current.contains(event.target)) return;
      setOpen(false);
    };
    document.addEventListener('mousedown', onPointer);
    return () => document.removeEventListener('mousedown', onPointer);
    // Focus moves only when the panel opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  if (items.length === 0) return null;

  function menuButtons(): HTMLElement[] {
    return panelRef.current ? [...panelRef.current.querySelectorAll<HTMLElement>('[role="menuitem"]')] : [];
  }

  function close() {
    setOpen(false);
  }

  function onButtonKey(event: KeyboardEvent) {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setOpen(true);
    }
  }

  function onPanelKey(event: KeyboardEvent) {
    if (event.key === 'Escape') {
      event.preventDefault();
      close();
      buttonRef.current?.focus();
      return;
    }
    if (event.key === 'Tab') {
      close();
      return;
    }
    if (!['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(event.key)) return;
    event.preventDefault();
    const enabled = items.flatMap((item, index) => (item.disabled ? [] : [index]));
    if (enabled.length === 0) return;
    const buttons = menuButtons();
    const current = enabled.indexOf(buttons.indexOf(document.activeElement as HTMLElement));
    let next: number;
    if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = enabled.length - 1;
    else if (event.key === 'ArrowDown') next = current === -1 ? 0 : (current + 1) % enabled.length;
    else next = current <= 0 ? enabled.length - 1 : current - 1;
    buttons[enabled[next]!]?.focus();
  }

  function choose(item: OverflowMenuItem) {
    if (item.disabled) return;
    close();
    item.onSelect();
  }

  return (
    <div class="overflow-menu" ref={wrapperRef}>
      <button
        ref={buttonRef}
        type="button"
        class="quiet-button overflow-button"
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => (open ? close() : setOpen(true))}
        onKeyDown={onButtonKey}
      >
        ⋯
      </button>
      {open && (
        <div
          ref={panelRef}
          id={menuId}
          class="overflow-panel panel"
          role="menu"
          aria-label={label}
          onKeyDown={onPanelKey}
        >
          {items.map((item) => (
            <button
              key={item.id}
              type="button"
              role="menuitem"
              class="overflow-item"
              tabIndex={-1}
              aria-disabled={item.disabled ? 'true' : undefined}
              title={item.disabled ? item.hint : undefined}
              onClick={() => choose(item)}
            >
              {item.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
