import type { DiffLine, DiffLineKind } from './diff-parse';

/** The lines of a parsed diff, read by index. */
export interface LineList {
  readonly length: number;
  kind(index: number): DiffLineKind;
  /** The whole header for a hunk; otherwise the line without its sign. */
  text(index: number): string;
  at(index: number): DiffLine;
}

const KINDS: readonly DiffLineKind[] = ['hunk', 'add', 'del', 'ctx'];
const KIND_CODES: Record<DiffLineKind, number> = { hunk: 0, add: 1, del: 2, ctx: 3 };
const NO_NUMBER = -1;

/**
 * The lines of a diff kept as columns of numbers over the diff text: a line's
 * record and its text are made only when asked for. A long diff then holds a few
 * arrays instead of an object and a string per line, which keeps the collector
 * from copying them again and again while the diff is read.
 */
export class DiffLines implements LineList {
  length = 0;
  readonly #text: string;
  #kinds = new Uint8Array(256);
  /** Where each line's text starts and ends in the diff text. */
  #starts = new Int32Array(256);
  #ends = new Int32Array(256);
  #oldNos = new Int32Array(256);
  #newNos = new Int32Array(256);
  #codes = new Int32Array(256);

  constructor(text: string) {
    this.#text = text;
  }

  push(kind: DiffLineKind, start: number, end: number, oldNo: number | null, newNo: number | null, code: number): void {
    if (this.length === this.#kinds.length) this.#grow();
    const i = this.length++;
    this.#kinds[i] = KIND_CODES[kind];
    this.#starts[i] = start;
    this.#ends[i] = end;
    this.#oldNos[i] = oldNo ?? NO_NUMBER;
    this.#newNos[i] = newNo ?? NO_NUMBER;
    this.#codes[i] = code;
  }

  kind(index: number): DiffLineKind {
    return KINDS[this.#kinds[index]];
  }

  text(index: number): string {
    return this.#text.slice(this.#starts[index], this.#ends[index]);
  }

  /** Characters in the line's text. */
  textLength(index: number): number {
    return this.#ends[index] - this.#starts[index];
  }

  oldNo(index: number): number | null {
    const no = this.#oldNos[index];
    return no === NO_NUMBER ? null : no;
  }

  newNo(index: number): number | null {
    const no = this.#newNos[index];
    return no === NO_NUMBER ? null : no;
  }

  at(index: number): DiffLine {
    return { kind: this.kind(index), text: this.text(index), oldNo: this.oldNo(index), newNo: this.newNo(index), code: this.#codes[index] };
  }

  toArray(): DiffLine[] {
    return Array.from({ length: this.length }, (_, i) => this.at(i));
  }

  #grow(): void {
    const size = this.#kinds.length * 2;
    const grown = <T extends Uint8Array | Int32Array>(from: T, to: T): T => (to.set(from), to);
    this.#kinds = grown(this.#kinds, new Uint8Array(size));
    this.#starts = grown(this.#starts, new Int32Array(size));
    this.#ends = grown(this.#ends, new Int32Array(size));
    this.#oldNos = grown(this.#oldNos, new Int32Array(size));
    this.#newNos = grown(this.#newNos, new Int32Array(size));
    this.#codes = grown(this.#codes, new Int32Array(size));
  }
}

/** A list over records already made, as small diffs and tests have them. */
export function lineListOf(lines: readonly DiffLine[]): LineList {
  return {
    length: lines.length,
    kind: (index) => lines[index].kind,
    text: (index) => lines[index].text,
    at: (index) => lines[index],
  };
}
