// The one error of a service request: the sentence a screen may show and the reply's status.
export class ApiError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
    this.name = 'ApiError';
  }
}

export const canceledMessage = 'The request was canceled.';

export function cancellation(): DOMException {
  return new DOMException(canceledMessage, 'AbortError');
}

export function isAbortError(failure: unknown): boolean {
  return typeof failure === 'object' && failure !== null && (failure as { name?: unknown }).name === 'AbortError';
}

// What a screen shows for a failure: an error object's message, else the screen's own text.
// Native sentences arrive as plain strings and are deliberately not shown here.
export function errorText(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message ? failure.message : fallback;
}
