/**
 * Whether a row's text surely fits its cell, from the measured widths of the
 * printable ASCII characters. A cell clips (for its ellipsis) only when its text
 * may not fit: a clip is a paint chunk of its own in every row, and most of a
 * scroll step's painting and compositing work when every row has several.
 */

/** The characters measured, in order: printable ASCII, space to tilde. */
export const MEASURED_CHARS = Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i)).join('');

/** Widths of `MEASURED_CHARS`, in CSS pixels, in one font. */
export type CharWidths = readonly number[];

/** The fonts of a row's texts: the subject's three styles, the author's name and the badges. */
export type TextFont = 'regular' | 'bold' | 'italic' | 'name' | 'badge';

export type TextWidths = Readonly<Record<TextFont, CharWidths>>;

// Kept to spare for kerning and rounding: characters are measured one by one.
const SLACK_RATIO = 1.02;
const SLACK_PX = 2;

/**
 * A width `text` surely does not exceed: its measured characters' widths with
 * some to spare. Infinity when a character or the widths are unknown.
 */
export function widthAtMost(text: string, widths: CharWidths | undefined): number {
  if (!widths || widths.length !== MEASURED_CHARS.length) return Infinity;
  let width = SLACK_PX;
  for (let i = 0; i < text.length; i++) {
    const w = widths[text.charCodeAt(i) - 32];
    if (w === undefined) return Infinity;
    width += w * SLACK_RATIO;
  }
  return width;
}

/** True only when `text` is sure to fit in `room` pixels. */
export function fitsWithin(text: string, widths: CharWidths | undefined, room: number): boolean {
  return widthAtMost(text, widths) <= room;
}
