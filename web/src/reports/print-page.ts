// Asks the web view to print. "run" marks the page so the print style keeps only the open run;
// the mark is set on every request, so a later whole-page print never inherits it.
export function printPage(scope: 'page' | 'run' = 'page'): void {
  const root = document.documentElement;
  root.dataset.print = scope;
  window.addEventListener('afterprint', () => delete root.dataset.print, { once: true });
  window.print();
}
