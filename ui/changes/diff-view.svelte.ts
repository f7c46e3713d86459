import { codeText, parseDiff, splitRows, type ParsedDiff, type SplitRow } from './diff-parse';
import { highlight } from './highlight';
import { colourLine, type CodeToken, type HighlightToken } from './line-tokens';
import { diffWordRanges, type CharRange } from './word-diff';

export type DiffMode = 'unified' | 'split';

const EMPTY: ParsedDiff = { lines: [], binary: false, adds: 0, dels: 0 };

/**
 * What the diff viewer shows for one diff text and path. Parsing and word ranges
 * are redone only when the text changes, highlighting when the text or the path
 * changes; a highlight that arrives after a newer one was asked for is dropped.
 */
export class DiffViewState {
  parsed = $state.raw<ParsedDiff>(EMPTY);
  splitRows = $state.raw<SplitRow[]>([]);
  /** The drawn pieces of each parsed line (empty for hunk headers). */
  tokens = $state.raw<CodeToken[][]>([]);

  #diff: string | null = null;
  #path: string | null = null;
  #marks: (CharRange[] | undefined)[] = [];
  #highlighted: HighlightToken[][] | null = null;
  #request = 0;

  /** Resolves once the highlight asked for by this call has arrived (or was dropped). */
  update(diff: string | null, path: string): Promise<void> {
    const textChanged = diff !== this.#diff;
    if (!textChanged && path === this.#path) return Promise.resolve();
    this.#diff = diff;
    this.#path = path;
    if (textChanged) {
      this.parsed = diff === null ? EMPTY : parseDiff(diff);
      this.splitRows = splitRows(this.parsed.lines);
      this.#marks = diffWordRanges(this.parsed.lines);
    }
    this.#highlighted = null;
    this.#colour();

    const request = ++this.#request;
    const lines = this.parsed.lines;
    if (lines.length === 0) return Promise.resolve();
    return highlight(codeText(lines), path).then((highlighted) => {
      if (request !== this.#request || highlighted === null) return;
      this.#highlighted = highlighted;
      this.#colour();
    });
  }

  #colour(): void {
    const highlighted = this.#highlighted;
    this.tokens = this.parsed.lines.map((line, i) =>
      line.kind === 'hunk' ? [] : colourLine(line.text, highlighted?.[line.code], this.#marks[i]),
    );
  }
}

/** Widths of the ten grey bars shown while the first diff loads, in per cent. */
export const PLACEHOLDER_WIDTHS: readonly number[] = Array.from({ length: 10 }, (_, i) => 40 + ((37 * i) % 55));
