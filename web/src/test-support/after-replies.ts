import { act } from '@testing-library/preact';

// Everything a reply sets off, up to the render it brings, runs on promises: the request layer
// reads replies and the screens render without timers. So once the replies have been handed over,
// a timer's turn later all they do has been done, however busy the machine: an assertion that
// something did not happen can be made then.
export const afterReplies = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
