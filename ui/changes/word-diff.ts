import type { DiffLine } from './diff-parse';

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
 * Word-level marks for a whole parsed diff: for each run of deletions directly
 * followed by additions, the i-th deleted line is compared with the i-th added one.
 * The result is indexed like the lines; lines without marks have no entry.
 */
export function diffWordRanges(lines: readonly DiffLine[]): (CharRange[] | undefined)[] {
  const marks: (CharRange[] | undefined)[] = new Array(lines.length);
  let i = 0;
  while (i < lines.length) {
    if (lines[i].kind !== 'del') {
      i++;
      continue;
    }
    const delStart = i;
    while (i < lines.length && lines[i].kind === 'del') i++;
    const addStart = i;
    while (i < lines.length && lines[i].kind === 'add') i++;
    const pairs = Math.min(addStart - delStart, i - addStart);
    for (let k = 0; k < pairs; k++) {
      const ranges = wordRanges(lines[delStart + k].text, lines[addStart + k].text);
      if (!ranges) continue;
      if (ranges.old.length > 0) marks[delStart + k] = ranges.old;
      if (ranges.new.length > 0) marks[addStart + k] = ranges.new;
    }
  }
  return marks;
}
