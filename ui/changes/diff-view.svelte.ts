import { DiffLines } from './diff-lines';
import { codeText, DiffReader, SplitRowBuilder, type SplitRow } from './diff-parse';
import { textColumns } from './diff-rows';
import { highlight, HIGHLIGHT_MAX_LINES } from './highlight';
import { colourLine, type CodeToken, type HighlightToken } from './line-tokens';
import { WordMarks } from './word-diff';

export type DiffMode = 'unified' | 'split';

/** Lines read at once when a text arrives: a diff this long shows whole in its first frame. */
export const FIRST_SLICE_LINES = 2_000;
/** The rest of a longer diff is read in slices of about this many milliseconds, between frames. */
const SLICE_MS = 8;
const SLICE_CHECK_LINES = 1_000;

/** A diff as read so far: its lines, and the counts of the header. */
export interface ReadDiff {
  lines: DiffLines;
  binary: boolean;
  adds: number;
  dels: number;
}

const EMPTY: ReadDiff = { lines: new DiffLines(''), binary: false, adds: 0, dels: 0 };
const NO_TOKENS: CodeToken[] = [];

/** What is known of the lines read so far, beyond the lines themselves. */
export interface LineExtent {
  /** Columns of the widest code line. */
  widest: number;
  /** The highest line number on either side. */
  highest: number;
}

/**
 * What the diff viewer shows for one diff text and path. Parsing is redone only
 * when the text changes, highlighting when the text or the path changes; a
 * highlight that arrives after a newer one was asked for is dropped. A long text
 * is read in slices after its first screen, and the side by side rows, the word
 * marks and the drawn pieces of a line are worked out when first asked for, so
 * the first screen of any diff costs about the same.
 */
export class DiffViewState {
  /** The lines read so far, published again after each slice. */
  parsed = $state.raw<ReadDiff>(EMPTY);
  /** Whether the whole text has been read. */
  complete = $state(true);
  extent = $state.raw<LineExtent>({ widest: 0, highest: 0 });
  /** Changes whenever the drawn pieces of the lines do: a new text, or its colours arriving. */
  drawn = $state(0);

  #diff: string | null = null;
  #path: string | null = null;
  #reader = new DiffReader('');
  #pairs = new SplitRowBuilder();
  #marks = new WordMarks(EMPTY.lines, () => -1);
  #tokens = new Map<number, CodeToken[]>();
  /** The columns each line read so far takes (none for a hunk header). */
  #columns: number[] = [];
  #highlighted: HighlightToken[][] | null = null;
  #request = 0;

  /** Rows of the side by side table for the lines read so far. */
  get splitRows(): SplitRowBuilder {
    void this.parsed;
    return this.#pairs;
  }

  splitRow(index: number): SplitRow {
    void this.parsed;
    return this.#pairs.row(index);
  }

  /** The columns each line read so far takes in a monospace font. */
  get columns(): readonly number[] {
    void this.parsed;
    return this.#columns;
  }

  /** The drawn pieces of parsed line `index` (none for a hunk header). */
  tokensOf(index: number): CodeToken[] {
    void this.drawn;
    let tokens = this.#tokens.get(index);
    if (tokens === undefined) {
      const lines = this.parsed.lines;
      if (index >= lines.length || lines.kind(index) === 'hunk') return NO_TOKENS;
      const line = lines.at(index);
      tokens = colourLine(line.text, this.#highlighted?.[line.code], this.#marks.of(index));
      this.#tokens.set(index, tokens);
    }
    return tokens;
  }

  /** Resolves once the text is read whole and the highlight asked for by this call has arrived (or was dropped). */
  update(diff: string | null, path: string): Promise<void> {
    const textChanged = diff !== this.#diff;
    if (!textChanged && path === this.#path) return Promise.resolve();
    this.#diff = diff;
    this.#path = path;
    const request = ++this.#request;
    this.#highlighted = null;
    if (!textChanged) {
      this.#redraw();
      return this.#highlight(request);
    }

    this.#reader = new DiffReader(diff ?? '');
    this.#pairs = new SplitRowBuilder();
    const pairs = this.#pairs;
    this.#marks = new WordMarks(this.#reader.lines, (i) => pairs.partnerOf(i));
    this.extent = { widest: 0, highest: 0 };
    this.#columns = [];
    this.#tokens = new Map();
    this.#reader.read(FIRST_SLICE_LINES);
    this.#publish();
    this.#redraw();
    if (this.complete) return this.#highlight(request);
    return new Promise<void>((done) => {
      const slice = () => {
        if (request !== this.#request) return done();
        const reader = this.#reader;
        const start = performance.now();
        while (!reader.read(SLICE_CHECK_LINES) && performance.now() - start < SLICE_MS);
        this.#publish();
        if (this.complete) void this.#highlight(request).then(done);
        else setTimeout(slice);
      };
      // The first screen is painted before the rest is read.
      void afterPaint().then(slice);
    });
  }

  /** Shows the lines read so far. */
  #publish(): void {
    const reader = this.#reader;
    const lines = reader.lines;
    const columns = this.#columns;
    let { widest, highest } = this.extent;
    for (let i = columns.length; i < lines.length; i++) {
      columns.push(lines.kind(i) === 'hunk' ? 0 : textColumns(lines.text(i)));
      widest = Math.max(widest, columns[i]);
      highest = Math.max(highest, lines.oldNo(i) ?? 0, lines.newNo(i) ?? 0);
    }
    this.extent = { widest, highest };

    // Lines of a run of changes cut by the slice were drawn before their pairs were known.
    const waiting = this.#pairs.waitingFrom;
    this.#pairs.extend(lines, reader.done);
    let stale = false;
    for (const index of this.#tokens.keys()) {
      if (index >= waiting) stale = this.#tokens.delete(index);
    }
    if (stale) this.drawn++;
    this.complete = reader.done;
    this.parsed = { lines, binary: reader.binary, adds: reader.adds, dels: reader.dels };
  }

  async #highlight(request: number): Promise<void> {
    const lines = this.parsed.lines;
    // The line count is checked again on the text; this spares joining a text far too long.
    if (lines.length === 0 || lines.length > 2 * HIGHLIGHT_MAX_LINES || this.#path === null) return;
    // Colours come after the plain text has been painted, and not at all for a diff
    // already replaced by then.
    await afterPaint();
    if (request !== this.#request) return;
    const highlighted = await highlight(codeText(lines), this.#path, () => request !== this.#request);
    if (request !== this.#request || highlighted === null) return;
    this.#highlighted = highlighted;
    this.#redraw();
  }

  #redraw(): void {
    this.#tokens = new Map();
    this.drawn++;
  }
}

function afterPaint(): Promise<void> {
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
}

/** Widths of the ten grey bars shown while the first diff loads, in per cent. */
export const PLACEHOLDER_WIDTHS: readonly number[] = Array.from({ length: 10 }, (_, i) => 40 + ((37 * i) % 55));
