// Display rules of the report document and its filters.

const grouping = new Intl.NumberFormat('en-US');
export const formatCount = (value: number) => grouping.format(value);

// Minutes to add to local time to get UTC: positive west of UTC (300 in New York in winter).
export const timeZoneOffsetMinutes = (now = new Date()) => now.getTimezoneOffset();

const pad = (value: number) => String(value).padStart(2, '0');

// The local calendar date n days before today, as YYYY-MM-DD.
export function localDateDaysAgo(days: number, now = new Date()): string {
  const shifted = new Date(now.getTime() - now.getTimezoneOffset() * 60_000 - days * 86_400_000);
  return `${shifted.getUTCFullYear()}-${pad(shifted.getUTCMonth() + 1)}-${pad(shifted.getUTCDate())}`;
}

const dateTimeFormat = new Intl.DateTimeFormat(undefined, {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
});

// The user's locale and time zone; a text that does not parse shows as it came.
export function formatDateTime(value: string): string {
  const time = Date.parse(value);
  return Number.isNaN(time) ? value : dateTimeFormat.format(time);
}

function utcDay(date: string): Date | null {
  const parts = date.split('-').map(Number);
  if (parts.length < 3 || parts.slice(0, 3).some((part) => !part)) return null;
  return new Date(Date.UTC(parts[0], parts[1] - 1, parts[2]));
}

const dayFormat = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
  timeZone: 'UTC',
});
const barFormat = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', timeZone: 'UTC' });

export function dayLabel(date: string): string {
  const day = utcDay(date);
  return day ? dayFormat.format(day) : date;
}

// Long ranges label only the first and last day and every seventh, so labels stay readable.
export function barLabel(date: string, index: number, count: number): string {
  if (count > 14 && index !== 0 && index !== count - 1 && index % 7 !== 0) return '';
  const day = utcDay(date);
  return day ? barFormat.format(day) : date;
}

let regionNames: Intl.DisplayNames | null | undefined;

export function regionName(code: string): string {
  try {
    regionNames ??= new Intl.DisplayNames(['en'], { type: 'region' });
    return regionNames.of(code) ?? code;
  } catch {
    return code;
  }
}
