import type { CharRange } from './word-diff';

/** One coloured piece of a highlighted line, as the highlighting service gives it. */
export interface HighlightToken {
  content: string;
  color?: string;
  /** Bit 1 italic, bit 2 bold. */
  fontStyle?: number;
}

export interface CodeToken {
  text: string;
  color: string | null;
  italic: boolean;
  bold: boolean;
  /** Inside a word-level change. */
  hl: boolean;
}

/**
 * The pieces one diff line is drawn with: its highlighted tokens (or the line as one
 * plain token), cut wherever a word-level range starts or ends.
 */
export function colourLine(
  text: string,
  highlighted: readonly HighlightToken[] | undefined,
  ranges: readonly CharRange[] | undefined,
): CodeToken[] {
  const source: HighlightToken[] = highlighted ? [...highlighted] : [{ content: text }];
  let covered = 0;
  for (const token of source) covered += token.content.length;
  // Guards against a highlighter that dropped characters (such as a trailing carriage return).
  if (covered < text.length) source.push({ content: text.slice(covered) });

  const out: CodeToken[] = [];
  let offset = 0;
  let r = 0;
  for (const token of source) {
    const style = token.fontStyle ?? 0;
    const base = { color: token.color ?? null, italic: (style & 1) !== 0, bold: (style & 2) !== 0 };
    const end = offset + token.content.length;
    let at = offset;
    while (at < end) {
      while (ranges && r < ranges.length && ranges[r][1] <= at) r++;
      const range = ranges?.[r];
      let cut: number;
      let hl: boolean;
      if (!range || range[0] >= end) {
        cut = end;
        hl = false;
      } else if (range[0] > at) {
        cut = range[0];
        hl = false;
      } else {
        cut = Math.min(range[1], end);
        hl = true;
      }
      out.push({ text: token.content.slice(at - offset, cut - offset), ...base, hl });
      at = cut;
    }
    offset = end;
  }
  return out;
}
