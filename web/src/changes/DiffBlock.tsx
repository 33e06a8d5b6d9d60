import { diffLines } from './change-text';

// Each line in an element of its own, followed by a line feed, so that copying the block gives
// the diff back.
export function DiffBlock({ unifiedDiff }: { unifiedDiff: string }) {
  return (
    <pre class="diff-block">
      {diffLines(unifiedDiff).map((line, index) => [
        <span key={index} class={`diff-line diff-${line.kind}`}>
          {line.text}
        </span>,
        '\n',
      ])}
    </pre>
  );
}
