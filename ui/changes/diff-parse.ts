import { DiffLines, lineListOf, type LineList } from './diff-lines';

export type DiffLineKind = 'hunk' | 'add' | 'del' | 'ctx';

export interface DiffLine {
  kind: DiffLineKind;
  /** The whole header for a hunk; otherwise the line without its sign. */
  text: string;
  oldNo: number | null;
  newNo: number | null;
  /** Index of this line in the highlighted text (all non-hunk lines); -1 for a hunk. */
  code: number;
}

export interface ParsedDiff {
  lines: DiffLine[];
  binary: boolean;
  adds: number;
  dels: number;
}

const HUNK_HEADER = /^@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@/;
const AT = 0x40;
const PLUS = 0x2b;
const MINUS = 0x2d;
const SPACE = 0x20;

/**
 * Reads the unified diff of one file as Git prints it, a number of lines at a
 * time, so a long diff can be read in slices between frames.
 */
export class DiffReader {
  readonly lines: DiffLines;
  binary = false;
  adds = 0;
  dels = 0;

  readonly #text: string;
  #at = 0;
  #inHunks = false;
  #oldNo = 0;
  #newNo = 0;
  #code = 0;

  constructor(text: string) {
    this.#text = text;
    this.lines = new DiffLines(text);
  }

  get done(): boolean {
    return this.#at > this.#text.length;
  }

  /** Reads up to `count` more lines of the text; true once all of it has been read. */
  read(count: number): boolean {
    const text = this.#text;
    for (let n = 0; n < count && this.#at <= text.length; n++) {
      let end = text.indexOf('\n', this.#at);
      if (end < 0) end = text.length;
      this.#take(this.#at, end);
      this.#at = end + 1;
    }
    return this.done;
  }

  #take(start: number, end: number): void {
    const text = this.#text;
    const lines = this.lines;
    const first = start < end ? text.charCodeAt(start) : -1;
    if (first === AT && text.charCodeAt(start + 1) === AT) {
      this.#inHunks = true;
      const match = HUNK_HEADER.exec(text.slice(start, Math.min(end, start + 200)));
      this.#oldNo = match ? Number(match[1]) : 0;
      this.#newNo = match ? Number(match[2]) : 0;
      lines.push('hunk', start, end, null, null, -1);
      return;
    }
    if (!this.#inHunks) {
      if (text.startsWith('Binary files', start)) this.binary = true;
      return;
    }
    switch (first) {
      case PLUS:
        lines.push('add', start + 1, end, null, this.#newNo++, this.#code++);
        this.adds++;
        break;
      case MINUS:
        lines.push('del', start + 1, end, this.#oldNo++, null, this.#code++);
        this.dels++;
        break;
      case SPACE:
        lines.push('ctx', start + 1, end, this.#oldNo++, this.#newNo++, this.#code++);
        break;
      default:
        // The "\ No newline at end of file" marker, and the empty piece after the last line feed.
        break;
    }
  }
}

/** Reads the unified diff of one file as Git prints it. */
export function parseDiff(text: string): ParsedDiff {
  const reader = new DiffReader(text);
  reader.read(Infinity);
  return { lines: reader.lines.toArray(), binary: reader.binary, adds: reader.adds, dels: reader.dels };
}

/** The text the highlighter sees: every non-hunk line, in diff order, so constructs continue across lines. */
export function codeText(lines: readonly DiffLine[] | LineList): string {
  const list = Array.isArray(lines) ? lineListOf(lines) : (lines as LineList);
  const out: string[] = [];
  for (let i = 0; i < list.length; i++) if (list.kind(i) !== 'hunk') out.push(list.text(i));
  return out.join('\n');
}

export type SplitRow =
  | { kind: 'hunk'; line: number }
  | { kind: 'pair'; left: number | null; right: number | null };

const HUNK_ROW = -2;
const NO_LINE = -1;

/**
 * Rows of the side-by-side table, as indexes into the parsed lines, built as the
 * lines arrive: each run of deletions is paired line by line with the run of
 * additions right after it. The pairs are also the lines compared word by word.
 */
export class SplitRowBuilder {
  length = 0;
  /** Per row, its left and right lines, or NO_LINE; a hunk row has its line on the left and HUNK_ROW on the right. */
  #left = new Int32Array(256);
  #right = new Int32Array(256);
  /** For each line in a pair, the line beside it; -1 for the others. */
  #partners = new Int32Array(0);
  #next = 0;
  /** How far the scan of the run at `#next` got, when it waits for more lines. */
  #resume: { addStart: number | null; end: number } | null = null;
  /** The first row of that run, whose rows are built again when more lines come. */
  #openRows: number | null = null;

  /** The first line whose rows may still change as more lines come. */
  get waitingFrom(): number {
    return this.#next;
  }

  /** The line paired with line `index`, or -1. */
  partnerOf(index: number): number {
    return index < this.#partners.length ? this.#partners[index] : -1;
  }

  row(index: number): SplitRow {
    const left = this.#left[index];
    const right = this.#right[index];
    if (right === HUNK_ROW) return { kind: 'hunk', line: left };
    return { kind: 'pair', left: left === NO_LINE ? null : left, right: right === NO_LINE ? null : right };
  }

  /** The lines of row `index`, left and right, NO_LINE where a side is empty; both are the header's line for a hunk row. */
  sides(index: number): [left: number, right: number] {
    const left = this.#left[index];
    const right = this.#right[index];
    return right === HUNK_ROW ? [left, left] : [left, right];
  }

  isHunk(index: number): boolean {
    return this.#right[index] === HUNK_ROW;
  }

  get rows(): SplitRow[] {
    return Array.from({ length: this.length }, (_, i) => this.row(i));
  }

  /**
   * Adds the rows of the lines read since the last call. Unless `complete`, a run
   * of changes reaching the last line may go on: its rows so far are shown (the
   * deleted lines beside the added ones known yet) and built again next time.
   */
  extend(lines: Pick<LineList, 'length' | 'kind'>, complete: boolean): void {
    if (this.#partners.length < lines.length) {
      const partners = new Int32Array(Math.max(lines.length, 2 * this.#partners.length)).fill(-1);
      partners.set(this.#partners);
      this.#partners = partners;
    }
    if (this.#openRows !== null) {
      this.length = this.#openRows;
      this.#openRows = null;
    }
    let i = this.#next;
    while (i < lines.length) {
      const kind = lines.kind(i);
      if (kind === 'hunk') {
        this.#push(i, HUNK_ROW);
        i++;
        continue;
      }
      if (kind === 'ctx') {
        this.#push(i, i);
        i++;
        continue;
      }
      // A run that waited for more lines goes on from where its scan stopped.
      const delStart = i;
      const resume = this.#resume;
      this.#resume = null;
      let end = resume?.end ?? i;
      let addStart = resume?.addStart ?? null;
      if (addStart === null) {
        while (end < lines.length && lines.kind(end) === 'del') end++;
        if (end < lines.length || complete) addStart = end;
      }
      if (addStart !== null) while (end < lines.length && lines.kind(end) === 'add') end++;
      const open = end === lines.length && !complete;
      if (open) {
        this.#resume = { addStart, end };
        this.#openRows = this.length;
      }
      const dels = (addStart ?? end) - delStart;
      const adds = addStart === null ? 0 : end - addStart;
      for (let k = 0; k < Math.max(dels, adds); k++) {
        const left = k < dels ? delStart + k : NO_LINE;
        const right = k < adds ? addStart! + k : NO_LINE;
        this.#push(left, right);
        if (left !== NO_LINE && right !== NO_LINE) {
          this.#partners[left] = right;
          this.#partners[right] = left;
        }
      }
      if (open) break;
      i = end;
    }
    this.#next = i;
  }

  #push(left: number, right: number): void {
    if (this.length === this.#left.length) {
      const grow = (from: Int32Array) => {
        const to = new Int32Array(from.length * 2);
        to.set(from);
        return to;
      };
      this.#left = grow(this.#left);
      this.#right = grow(this.#right);
    }
    this.#left[this.length] = left;
    this.#right[this.length] = right;
    this.length++;
  }
}

/** Rows of the side-by-side table for lines read whole. */
export function splitRows(lines: readonly DiffLine[]): SplitRow[] {
  const builder = new SplitRowBuilder();
  builder.extend(lineListOf(lines), true);
  return builder.rows;
}
