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

function piece(text: string, token: HighlightToken | null, hl: boolean): CodeToken {
  const style = token?.fontStyle ?? 0;
  return { text, color: token?.color ?? null, italic: (style & 1) !== 0, bold: (style & 2) !== 0, hl };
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
  const out: CodeToken[] = [];
  let offset = 0;
  let r = 0;
  const add = (content: string, token: HighlightToken | null) => {
    const end = offset + content.length;
    let at = offset;
    while (at < end) {
      while (ranges && r < ranges.length && ranges[r][1] <= at) r++;
      const range = ranges?.[r];
      if (!range || range[0] >= end) {
        out.push(piece(at === offset ? content : content.slice(at - offset), token, false));
        break;
      }
      if (range[0] > at) {
        out.push(piece(content.slice(at - offset, range[0] - offset), token, false));
        at = range[0];
      } else {
        const cut = Math.min(range[1], end);
        out.push(piece(content.slice(at - offset, cut - offset), token, true));
        at = cut;
      }
    }
    offset = end;
  };

  if (highlighted) for (const token of highlighted) add(token.content, token);
  // Also keeps characters a highlighter dropped, such as a trailing carriage return.
  if (offset < text.length) add(text.slice(offset), null);
  return out;
}
