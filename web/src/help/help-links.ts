import type { HelpBlock } from './help-types';

export type HelpTextPart = { kind: 'text'; text: string } | { kind: 'link'; text: string; articleId: string };

// An article link in a paragraph or list item: [link text](article-id).
const linkPattern = /\[([^\]]+)\]\(([^)]+)\)/g;

export function splitHelpLinks(text: string): HelpTextPart[] {
  const parts: HelpTextPart[] = [];
  let rest = 0;
  for (const match of text.matchAll(linkPattern)) {
    if (match.index > rest) parts.push({ kind: 'text', text: text.slice(rest, match.index) });
    parts.push({ kind: 'link', text: match[1], articleId: match[2] });
    rest = match.index + match[0].length;
  }
  parts.push({ kind: 'text', text: text.slice(rest) });
  return parts;
}

const plain = (text: string) => text.replace(linkPattern, '$1');

// The body as the search sees it: link texts without their targets, one block per line.
export function helpSearchText(blocks: HelpBlock[]): string {
  return blocks.map((block) => ('items' in block ? block.items.map(plain).join('\n') : plain(block.text))).join('\n');
}
