import { HelpAnchor } from './HelpAnchor';
import { splitHelpLinks } from './help-links';
import { helpArticlePath } from '../links/paths';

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
