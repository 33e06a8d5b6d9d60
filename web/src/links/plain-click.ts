// A click a screen handles itself: the main button without a modifier key. Other clicks are left
// to the document's link handling.
export function isPlainClick(event: MouseEvent): boolean {
  return event.button === 0 && !event.metaKey && !event.ctrlKey && !event.shiftKey && !event.altKey;
}
