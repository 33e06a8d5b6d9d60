import { helpArticlePath } from '../links/paths';
import { splitHelpLinks } from './help-links';
import { HelpAnchor } from './HelpAnchor';

// A paragraph or list item, with its article links as anchors.
export function HelpText({ text }: { text: string }) {
  return (
    <>
      {splitHelpLinks(text).map((part, index) =>
        part.kind === 'link' && part.articleId !== '' ? (
          <HelpAnchor key={index} href={helpArticlePath(part.articleId)}>
            {part.text}
          </HelpAnchor>
        ) : (
          part.text
        ),
      )}
    </>
  );
}
