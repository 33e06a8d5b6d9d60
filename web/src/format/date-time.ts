// Date-time texts of the service in the user's locale; a text that is not a date shows as it came.

function parsed(text: string): Date | null {
  const date = new Date(text);
  return text.trim() === '' || Number.isNaN(date.getTime()) ? null : date;
}

const dateTimeFormat = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'short' });
const dateFormat = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium' });

export function formatDateTime(text: string): string {
  const date = parsed(text);
  return date ? dateTimeFormat.format(date) : text;
}

export function formatDate(text: string): string {
  const date = parsed(text);
  return date ? dateFormat.format(date) : text;
}

// Milliseconds since the epoch, or null for a text that is not a date.
export function timeOf(text: string): number | null {
  return parsed(text)?.getTime() ?? null;
}
