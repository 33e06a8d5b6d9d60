import { useLayoutEffect, useRef } from 'preact/hooks';
import { diffLines } from './change-text';

// Each line in an element of its own, followed by a line feed, so that copying the block gives
// the diff back. Diffs run to thousands of lines: the lines are built as plain nodes and put in
// with one insertion, which costs about half of rendering them one by one as components.
export function DiffBlock({ unifiedDiff }: { unifiedDiff: string }) {
  const blockRef = useRef<HTMLPreElement>(null);
  useLayoutEffect(() => {
    const target = blockRef.current;
    if (!target) return;
    const lines = document.createDocumentFragment();
    for (const line of diffLines(unifiedDiff)) {
      const element = document.createElement('span');
      element.className = `diff-line diff-${line.kind}`;
      element.textContent = line.text;
      lines.append(element, '\n');
    }
    target.replaceChildren(lines);
  }, [unifiedDiff]);
  return <pre class="diff-block" ref={blockRef} />;
}
