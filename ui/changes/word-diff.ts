import type { LineList } from './diff-lines';

/** A changed stretch of a line, as [start, end) in UTF-16 code units. */
export type CharRange = readonly [start: number, end: number];

const MAX_LINE_LENGTH = 600;
const MAX_TOKEN_PRODUCT = 40_000;
/** Above this share of both lines, the lines count as rewritten and get no word marks. */
const REWRITE_SHARE = 0.6;

const TOKEN = /\s+|[\p{L}\p{N}_]+|[^]/gu;
const ONLY_WHITESPACE = /^\s+$/;

interface Token {
  text: string;
  start: number;
}

function tokenize(text: string): Token[] {
  const tokens: Token[] = [];
  for (const match of text.matchAll(TOKEN)) tokens.push({ text: match[0], start: match.index });
  return tokens;
}

function addRange(ranges: [number, number][], token: Token): void {
  if (ONLY_WHITESPACE.test(token.text)) return;
  const end = token.start + token.text.length;
  const last = ranges[ranges.length - 1];
  if (last && token.start <= last[1] + 1) last[1] = end;
  else ranges.push([token.start, end]);
}

function covered(ranges: readonly CharRange[]): number {
  let sum = 0;
  for (const [start, end] of ranges) sum += end - start;
  return sum;
}

/**
 * Changed ranges of an old and a new line, or null when the pair is out of bounds
 * or so different that marking words would only add noise.
 */
export function wordRanges(oldText: string, newText: string): { old: CharRange[]; new: CharRange[] } | null {
  if (oldText.length > MAX_LINE_LENGTH || newText.length > MAX_LINE_LENGTH) return null;
  const a = tokenize(oldText);
  const b = tokenize(newText);
  const n = a.length;
  const m = b.length;
  if (n === 0 || m === 0 || n * m > MAX_TOKEN_PRODUCT) return null;

  // lcs[i * w + j] is the longest common subsequence of a[i..] and b[j..].
  const w = m + 1;
  const lcs = new Uint16Array((n + 1) * w);
  for (let i = n - 1; i >= 0; i--) {
    const ai = a[i].text;
    for (let j = m - 1; j >= 0; j--) {
      const k = i * w + j;
      lcs[k] = ai === b[j].text ? lcs[k + w + 1] + 1 : Math.max(lcs[k + w], lcs[k + 1]);
    }
  }

  const oldRanges: [number, number][] = [];
  const newRanges: [number, number][] = [];
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i].text === b[j].text) {
      i++;
      j++;
    } else if (lcs[(i + 1) * w + j] >= lcs[i * w + j + 1]) {
      addRange(oldRanges, a[i++]);
    } else {
      addRange(newRanges, b[j++]);
    }
  }
  while (i < n) addRange(oldRanges, a[i++]);
  while (j < m) addRange(newRanges, b[j++]);

  if (covered(oldRanges) > REWRITE_SHARE * oldText.length && covered(newRanges) > REWRITE_SHARE * newText.length) {
    return null;
  }
  return { old: oldRanges, new: newRanges };
}

/**
 * Word-level marks of a parsed diff, worked out for a pair of lines the first time
 * either of them is asked for: a long diff pays only for the lines it shows.
 * `partnerOf` gives the line a line is compared with, or -1: the i-th deleted line
 * of a run and the i-th added line right after it.
 */
export class WordMarks {
  readonly #lines: Pick<LineList, 'text'>;
  readonly #partnerOf: (index: number) => number;
  readonly #marks = new Map<number, CharRange[] | null>();

  constructor(lines: Pick<LineList, 'text'>, partnerOf: (index: number) => number) {
    this.#lines = lines;
    this.#partnerOf = partnerOf;
  }

  /** The changed ranges of line `index`, or undefined when it has none. */
  of(index: number): CharRange[] | undefined {
    let marks = this.#marks.get(index);
    if (marks === undefined) {
      const partner = this.#partnerOf(index);
      if (partner < 0) return undefined;
      const [oldLine, newLine] = index < partner ? [index, partner] : [partner, index];
      const ranges = wordRanges(this.#lines.text(oldLine), this.#lines.text(newLine));
      this.#marks.set(oldLine, ranges && ranges.old.length > 0 ? ranges.old : null);
      this.#marks.set(newLine, ranges && ranges.new.length > 0 ? ranges.new : null);
      marks = this.#marks.get(index) ?? null;
    }
    return marks ?? undefined;
  }
}
