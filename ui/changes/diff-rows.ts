import type { LineList } from './diff-lines';
import type { SplitRowBuilder } from './diff-parse';

/** Height of a code row, and of a hunk header row, in pixels. */
export const LINE_HEIGHT = 20;
export const HUNK_HEIGHT = 24;
/** Rows are built this far above and below the part in view, in pixels. */
export const OVERSCAN_PX = 200;
/** The height assumed for a view that has not been measured yet. */
export const UNMEASURED_VIEWPORT = 800;
const TAB_SIZE = 8;

const BEYOND_ASCII = /[^\x00-\x7f]/;
// East Asian wide and full-width characters, and the emoji blocks: two columns each.
const WIDE = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6\u{1f300}-\u{1f64f}\u{1f900}-\u{1f9ff}\u{20000}-\u{3fffd}]/u;

/** The columns a line takes in a monospace font: a tab runs to the next stop of 8, a wide character takes two. */
export function textColumns(text: string): number {
  if (!text.includes('\t') && !BEYOND_ASCII.test(text)) return text.length;
  let columns = 0;
  for (const char of text) {
    if (char === '\t') columns += TAB_SIZE - (columns % TAB_SIZE);
    else if (char.charCodeAt(0) >= 0x80 && WIDE.test(char)) columns += 2;
    else columns++;
  }
  return columns;
}

/** The screen lines a text of `columns` takes when it wraps anywhere at `perLine` columns. */
export function wrappedLines(columns: number, perLine: number): number {
  return perLine >= 1 ? Math.max(1, Math.ceil(columns / perLine)) : 1;
}

/** Heights of the unified table's rows: one per parsed line. */
export function unifiedHeights(lines: Pick<LineList, 'length' | 'kind'>): Float64Array {
  const heights = new Float64Array(lines.length);
  for (let i = 0; i < lines.length; i++) heights[i] = lines.kind(i) === 'hunk' ? HUNK_HEIGHT : LINE_HEIGHT;
  return heights;
}

/**
 * Heights of the side by side table's rows, whose code wraps at `perLine` columns
 * on each side; `columns` holds the columns each parsed line takes.
 */
export function splitHeights(rows: Pick<SplitRowBuilder, 'length' | 'sides' | 'isHunk'>, columns: ArrayLike<number>, perLine: number): Float64Array {
  const heights = new Float64Array(rows.length);
  const wraps = (line: number) => (line < 0 ? 1 : wrappedLines(columns[line], perLine));
  for (let r = 0; r < rows.length; r++) {
    if (rows.isHunk(r)) {
      heights[r] = HUNK_HEIGHT;
      continue;
    }
    const [left, right] = rows.sides(r);
    heights[r] = LINE_HEIGHT * Math.max(wraps(left), wraps(right));
  }
  return heights;
}

/** Where each row starts: entry i is the height of the rows before row i; the last entry is the total. */
export function rowOffsets(heights: ArrayLike<number>): Float64Array {
  const offsets = new Float64Array(heights.length + 1);
  for (let i = 0; i < heights.length; i++) offsets[i + 1] = offsets[i] + heights[i];
  return offsets;
}

/** The row that covers height `y`, clamped to the rows there are. */
export function rowAt(offsets: Float64Array, y: number): number {
  const count = offsets.length - 1;
  if (count <= 0) return 0;
  let low = 0;
  let high = count - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (offsets[mid] <= y) low = mid;
    else high = mid - 1;
  }
  return low;
}

export interface RowRange {
  start: number;
  end: number;
}

/** The rows [start, end) to build for a scroll position: those in view and `overscan` pixels either side. */
export function rowsInView(offsets: Float64Array, scrollTop: number, viewport: number, overscan = OVERSCAN_PX): RowRange {
  const count = offsets.length - 1;
  if (count <= 0) return { start: 0, end: 0 };
  const height = viewport > 0 ? viewport : UNMEASURED_VIEWPORT;
  return { start: rowAt(offsets, scrollTop - overscan), end: rowAt(offsets, scrollTop + height + overscan) + 1 };
}

/**
 * What a table that builds only some rows holds: `items` in order, each a row
 * index or, when negative, the gap standing for rows not built (gap k is item
 * -1 - k, `gaps[k]` pixels high).
 */
export interface RowWindow {
  items: number[];
  gaps: number[];
}

/**
 * The rows of `ranges` merged in order, with a gap of the right height before,
 * between and after them. Items are their own keys: a row that stays built
 * keeps its element whichever range it belongs to.
 */
export function rowWindow(offsets: Float64Array, ranges: readonly RowRange[]): RowWindow {
  const count = offsets.length - 1;
  const merged: RowRange[] = [];
  for (const range of [...ranges].sort((a, b) => a.start - b.start)) {
    const start = Math.max(0, range.start);
    const end = Math.min(count, range.end);
    if (end <= start) continue;
    const last = merged[merged.length - 1];
    if (last && start <= last.end) last.end = Math.max(last.end, end);
    else merged.push({ start, end });
  }
  const items: number[] = [];
  const gaps: number[] = [];
  let at = 0;
  const gap = (to: number) => {
    if (offsets[to] <= offsets[at]) return;
    items.push(-1 - gaps.length);
    gaps.push(offsets[to] - offsets[at]);
  };
  for (const { start, end } of merged) {
    gap(start);
    for (let i = start; i < end; i++) items.push(i);
    at = end;
  }
  gap(count);
  return { items, gaps };
}
