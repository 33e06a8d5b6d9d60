export interface MenuPlacement {
  left: number;
  top: number;
}

const margin = 8;
const gap = 4;
const fallbackWidth = 200;

// Where a menu panel goes in window coordinates: under its button's right edge, kept 8 pixels
// inside the window, and above the button when it would run past the bottom.
export function menuPlacement(
  button: { top: number; bottom: number; right: number },
  panel: { width: number; height: number },
  view: { width: number; height: number },
): MenuPlacement {
  const width = panel.width || fallbackWidth;
  const left = Math.max(margin, Math.min(button.right - width, view.width - width - margin));
  let top = button.bottom + gap;
  if (top + panel.height > view.height - margin) top = Math.max(margin, button.top - panel.height - gap);
  return { left, top };
}
