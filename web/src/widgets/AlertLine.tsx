// A failure's sentence as the alert line of a screen, form or section; nothing without one.
export function AlertLine({ message }: { message: string | null | undefined }) {
  return message ? (
    <p class="company-error" role="alert">
      {message}
    </p>
  ) : null;
}
