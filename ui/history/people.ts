/** Relative times and avatars, shared by every view that shows people and dates. */

const UNITS: [Intl.RelativeTimeFormatUnit, number][] = [
  ['year', 31_536_000],
  ['month', 2_592_000],
  ['week', 604_800],
  ['day', 86_400],
  ['hour', 3_600],
  ['minute', 60],
];

/** "3 days ago", "yesterday", "just now": `timestamp` and `now` in seconds. */
export function relativeTime(timestamp: number, now: number = Date.now() / 1000, locale?: string): string {
  const d = timestamp - now;
  for (const [unit, length] of UNITS) {
    if (length <= Math.abs(d)) {
      return new Intl.RelativeTimeFormat(locale, { numeric: 'auto' }).format(Math.round(d / length), unit);
    }
  }
  return 'just now';
}

/** Numeric day, short month, numeric year. */
export function shortDate(timestamp: number, locale?: string): string {
  return new Date(timestamp * 1000).toLocaleDateString(locale, { day: 'numeric', month: 'short', year: 'numeric' });
}

/** Medium date and short time. */
export function dateTime(timestamp: number, locale?: string): string {
  return new Date(timestamp * 1000).toLocaleString(locale, { dateStyle: 'medium', timeStyle: 'short' });
}

export function avatarHue(name: string, email: string): number {
  const key = email || name;
  let h = 0;
  for (let i = 0; i < key.length; i++) h = (Math.imul(h, 31) + key.charCodeAt(i)) >>> 0;
  return h % 360;
}

export function avatarBackground(name: string, email: string): string {
  const h = avatarHue(name, email);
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

/** True when the committer is someone other than the author; emails compare without case. */
export function committerDiffers(author: string, authorEmail: string, committer: string, committerEmail: string): boolean {
  return author !== committer || authorEmail.toLowerCase() !== committerEmail.toLowerCase();
}
