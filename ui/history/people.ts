/** Relative times and avatars, shared by every view that shows people and dates. */
import { escapeHtml } from '../shell/html';

const UNITS: [Intl.RelativeTimeFormatUnit, number][] = [
  ['year', 31_536_000],
  ['month', 2_592_000],
  ['week', 604_800],
  ['day', 86_400],
  ['hour', 3_600],
  ['minute', 60],
];

// Building an Intl formatter costs far more than using one, and the list formats a date per row.
const formatters = new Map<string, Intl.RelativeTimeFormat | Intl.DateTimeFormat>();

function relativeFormat(locale: string | undefined): Intl.RelativeTimeFormat {
  const key = `r:${locale ?? ''}`;
  let f = formatters.get(key);
  if (!f) formatters.set(key, (f = new Intl.RelativeTimeFormat(locale, { numeric: 'auto' })));
  return f as Intl.RelativeTimeFormat;
}

function dateFormat(kind: 'short' | 'full', locale: string | undefined): Intl.DateTimeFormat {
  const key = `${kind}:${locale ?? ''}`;
  let f = formatters.get(key);
  if (!f) {
    const options: Intl.DateTimeFormatOptions =
      kind === 'short' ? { day: 'numeric', month: 'short', year: 'numeric' } : { dateStyle: 'medium', timeStyle: 'short' };
    formatters.set(key, (f = new Intl.DateTimeFormat(locale, options)));
  }
  return f as Intl.DateTimeFormat;
}

/**
 * Builds the default formatters ahead of the first list: the first one made loads
 * the locale's data, the largest single cost of drawing the first rows.
 */
export function prepareDateFormats(): void {
  relativeFormat(undefined).format(-1, 'day');
  dateFormat('short', undefined);
}

/** "3 days ago", "yesterday", "just now": `timestamp` and `now` in seconds. */
export function relativeTime(timestamp: number, now: number = Date.now() / 1000, locale?: string): string {
  const d = timestamp - now;
  for (const [unit, length] of UNITS) {
    if (length <= Math.abs(d)) {
      return relativeFormat(locale).format(Math.round(d / length), unit);
    }
  }
  return 'just now';
}

/** Numeric day, short month, numeric year. */
export function shortDate(timestamp: number, locale?: string): string {
  return dateFormat('short', locale).format(new Date(timestamp * 1000));
}

/** Medium date and short time. */
export function dateTime(timestamp: number, locale?: string): string {
  return dateFormat('full', locale).format(new Date(timestamp * 1000));
}

export function avatarHue(name: string, email: string): number {
  const key = email || name;
  let h = 0;
  for (let i = 0; i < key.length; i++) h = (Math.imul(h, 31) + key.charCodeAt(i)) >>> 0;
  return h % 360;
}

export function avatarBackground(name: string, email: string): string {
  return avatarBackgroundOfHue(avatarHue(name, email));
}

export function avatarBackgroundOfHue(h: number): string {
  return `linear-gradient(135deg, oklch(0.62 0.17 ${h}), oklch(0.45 0.16 ${h + 40}))`;
}

export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter((w) => w !== '');
  if (words.length === 0) return '';
  const first = words[0][0];
  const last = words.length > 1 ? words[words.length - 1][0] : '';
  return (first + last).toUpperCase();
}

export function personTitle(name: string, email: string): string {
  return email ? `${name} <${email}>` : name;
}

/** The avatar's box: `size` pixels square, initials at 42 % of that. */
export function avatarBoxStyle(size: number): string {
  return `width: ${size}px; height: ${size}px; font-size: ${Math.round(size * 0.42)}px;`;
}

/** A round avatar `size` pixels wide, with the person's initials on their colour, as markup. */
export function avatarHtml(name: string, email: string, size: number): string {
  const style = `${avatarBoxStyle(size)} background: ${avatarBackground(name, email)};`;
  return `<span class="avatar" title="${escapeHtml(personTitle(name, email))}" style="${style}">${escapeHtml(initials(name))}</span>`;
}

/** True when the committer is someone other than the author; emails compare without case. */
export function committerDiffers(author: string, authorEmail: string, committer: string, committerEmail: string): boolean {
  return author !== committer || authorEmail.toLowerCase() !== committerEmail.toLowerCase();
}
