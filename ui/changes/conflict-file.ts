/** [start, end) of line indexes. */
export type LineRange = readonly [number, number];

export type LineEnd = '\n' | '\r\n';

export interface TextBlock {
  kind: 'text';
  range: LineRange;
}

export interface ConflictBlock {
  kind: 'conflict';
  /** 0-based, in file order. */
  index: number;
  /** From the opening marker to the line after the closing marker. */
  range: LineRange;
  ours: LineRange;
  /** The common ancestor's lines, when Git wrote the markers in its diff3 style (with a ||||||| section). */
  base: LineRange | null;
  theirs: LineRange;
  oursLabel: string;
  theirsLabel: string;
}

export type FileBlock = TextBlock | ConflictBlock;

/** A conflicted text, parsed at Git's markers. */
export interface ConflictFile {
  /** The text split at every line feed, a carriage return before it removed. */
  lines: string[];
  /**
   * What ended each line as written: "\r\n", "\n", or "" for the last line.
   * Kept per line so a file with mixed endings comes back byte for byte
   * wherever the user did not choose anything.
   */
  endings: string[];
  /** The ending for lines a choice produces: CR LF when most lines use it, else LF. */
  eol: LineEnd;
  blocks: FileBlock[];
  conflicts: ConflictBlock[];
}

export type Choice = 'ours' | 'theirs' | 'both' | 'both-reversed' | 'custom';

const OPENING = /^<{7}(?: (.*))?$/;
const BASE = /^\|{7}(?: .*)?$/;
const SEPARATOR = /^={7}$/;
const CLOSING = /^>{7}(?: (.*))?$/;

/** Lines and their endings, the final piece after the last line feed included (possibly empty). */
export function splitLines(text: string): { lines: string[]; endings: string[] } {
  const lines: string[] = [];
  const endings: string[] = [];
  let start = 0;
  for (let feed = text.indexOf('\n'); feed >= 0; feed = text.indexOf('\n', start)) {
    const crlf = feed > start && text.charCodeAt(feed - 1) === 13;
    lines.push(text.slice(start, crlf ? feed - 1 : feed));
    endings.push(crlf ? '\r\n' : '\n');
    start = feed + 1;
  }
  lines.push(text.slice(start));
  endings.push('');
  return { lines, endings };
}

function dominantEnding(endings: readonly string[]): LineEnd {
  let crlf = 0;
  let lf = 0;
  for (const ending of endings) {
    if (ending === '\r\n') crlf++;
    else if (ending === '\n') lf++;
  }
  return crlf > lf ? '\r\n' : '\n';
}

/** The line ending most of the text's lines use: CR LF when it dominates, else LF. */
export function dominantEol(text: string): LineEnd {
  return dominantEnding(splitLines(text).endings);
}

/**
 * The text's blocks between Git's conflict markers, or null when the markers
 * do not pair up: an opening marker inside a conflict, or a conflict without
 * its separator or closing marker.
 */
export function parseConflictFile(text: string): ConflictFile | null {
  const { lines, endings } = splitLines(text);
  const blocks: FileBlock[] = [];
  const conflicts: ConflictBlock[] = [];
  let textStart = 0;
  let i = 0;
  while (i < lines.length) {
    const opening = OPENING.exec(lines[i]);
    if (!opening) {
      i++;
      continue;
    }
    if (i > textStart) blocks.push({ kind: 'text', range: [textStart, i] });
    let baseMarker = -1;
    let separator = -1;
    let closing = -1;
    for (let j = i + 1; j < lines.length; j++) {
      const line = lines[j];
      if (OPENING.test(line)) return null;
      if (separator < 0) {
        if (baseMarker < 0 && BASE.test(line)) baseMarker = j;
        else if (SEPARATOR.test(line)) separator = j;
      } else if (CLOSING.test(line)) {
        closing = j;
        break;
      }
    }
    if (separator < 0 || closing < 0) return null;
    const conflict: ConflictBlock = {
      kind: 'conflict',
      index: conflicts.length,
      range: [i, closing + 1],
      ours: [i + 1, baseMarker >= 0 ? baseMarker : separator],
      base: baseMarker >= 0 ? [baseMarker + 1, separator] : null,
      theirs: [separator + 1, closing],
      oursLabel: (opening[1] ?? '').trim(),
      theirsLabel: (CLOSING.exec(lines[closing])?.[1] ?? '').trim(),
    };
    blocks.push(conflict);
    conflicts.push(conflict);
    i = textStart = closing + 1;
  }
  if (textStart < lines.length) blocks.push({ kind: 'text', range: [textStart, lines.length] });
  return { lines, endings, eol: dominantEnding(endings), blocks, conflicts };
}

/** Whether a text still holds both an opening and a closing conflict marker. */
export function hasMarkers(text: string): boolean {
  return /^<{7}(?: |\r?$)/m.test(text) && /^>{7}(?: |\r?$)/m.test(text);
}

/** The file's line ranges a side choice keeps, in order; none for `custom`. */
export function chosenRanges(conflict: ConflictBlock, choice: Choice): LineRange[] {
  switch (choice) {
    case 'ours':
      return [conflict.ours];
    case 'theirs':
      return [conflict.theirs];
    case 'both':
      return [conflict.ours, conflict.theirs];
    case 'both-reversed':
      return [conflict.theirs, conflict.ours];
    case 'custom':
      return [];
  }
}

/** The lines a decided conflict turns into. */
export function resolvedLines(file: ConflictFile, conflict: ConflictBlock, choice: Choice, custom: readonly string[]): string[] {
  if (choice === 'custom') return [...custom];
  return chosenRanges(conflict, choice).flatMap(([start, end]) => file.lines.slice(start, end));
}

/**
 * The file with each decided conflict replaced by its result. Text outside
 * the conflicts and every undecided conflict come back exactly as written,
 * markers and line endings included; the lines a choice produces end with
 * the file's usual ending, except at the very end of a file that had none.
 */
export function rebuild(
  file: ConflictFile,
  choices: readonly (Choice | null)[],
  custom: readonly (readonly string[] | null)[],
): string {
  let out = '';
  const copy = ([start, end]: LineRange) => {
    for (let i = start; i < end; i++) out += file.lines[i] + file.endings[i];
  };
  for (const block of file.blocks) {
    const choice = block.kind === 'conflict' ? (choices[block.index] ?? null) : null;
    if (block.kind === 'text' || choice === null) {
      copy(block.range);
      continue;
    }
    const produced = resolvedLines(file, block, choice, custom[block.index] ?? []);
    const atEnd = file.endings[block.range[1] - 1] === '';
    produced.forEach((line, k) => {
      out += line + (atEnd && k === produced.length - 1 ? '' : file.eol);
    });
  }
  return out;
}

/** How many lines to draw: the empty piece after a final line end is not a line of its own. */
export function shownLineCount(file: ConflictFile): number {
  const n = file.lines.length;
  return n > 1 && file.lines[n - 1] === '' ? n - 1 : n;
}

// ---- folding of unchanged text -------------------------------------------------

/** Longest text block shown whole, and the lines kept on each side of a fold. */
export const FOLD_WHOLE_MAX = 10;
export const FOLD_KEEP = 4;

export type FoldPiece = { kind: 'lines' | 'fold'; range: LineRange };

/**
 * A text block as drawn: whole when short or unfolded, else its first and
 * last lines around a fold. The file's first block keeps only its last lines
 * and the last block only its first, since their other end is the file's edge.
 */
export function foldText(range: LineRange, place: { first: boolean; last: boolean }, unfolded: boolean): FoldPiece[] {
  const [start, end] = range;
  if (unfolded || end - start <= FOLD_WHOLE_MAX || (place.first && place.last)) return [{ kind: 'lines', range }];
  const headEnd = place.first ? start : start + FOLD_KEEP;
  const tailStart = place.last ? end : end - FOLD_KEEP;
  const pieces: FoldPiece[] = [];
  if (headEnd > start) pieces.push({ kind: 'lines', range: [start, headEnd] });
  pieces.push({ kind: 'fold', range: [headEnd, tailStart] });
  if (end > tailStart) pieces.push({ kind: 'lines', range: [tailStart, end] });
  return pieces;
}

/** The fold button's text. */
export function unchangedLabel(count: number): string {
  return `${count} unchanged line${count === 1 ? '' : 's'}`;
}

// ---- hand editing ----------------------------------------------------------------

/** A text as a text area holds it: every line break a plain line feed. */
export function editorText(text: string): string {
  return text.replace(/\r\n?/g, '\n');
}

/**
 * The edited text (line feeds only) with line endings put back: lines of the
 * unchanged start and end of the file keep the ending they had in `original`,
 * the lines in between take `eol`.
 */
export function withLineEndings(original: string, edited: string, eol: LineEnd): string {
  if (edited === editorText(original)) return original;
  const before = splitLines(original);
  const lines = edited.split('\n');
  const endings: string[] = lines.map((_, i) => (i === lines.length - 1 ? '' : eol));
  const same = (a: number, b: number) => before.lines[a] === lines[b];
  let head = 0;
  while (head < lines.length - 1 && head < before.lines.length - 1 && same(head, head)) {
    endings[head] = before.endings[head];
    head++;
  }
  // A break in the unchanged end keeps its ending when the lines on both sides of it are unchanged.
  for (let a = before.lines.length - 1, b = lines.length - 1; a > head && b > head && same(a, b) && same(a - 1, b - 1); a--, b--) {
    endings[b - 1] = before.endings[a - 1];
  }
  return lines.map((line, i) => line + endings[i]).join('');
}
