import { describe, expect, it } from 'vitest';
import { lineListOf } from './diff-lines';
import { parseDiff, SplitRowBuilder } from './diff-parse';
import { HUNK_HEIGHT, LINE_HEIGHT, rowAt, rowOffsets, rowsInView, rowWindow, splitHeights, textColumns, unifiedHeights, wrappedLines } from './diff-rows';

describe('textColumns', () => {
  it.each([
    ['plain ASCII', 'const a = 1;', 12],
    ['a tab to the next stop of eight', 'ab\tc', 9],
    ['a tab on a stop', '\t\tx', 17],
    ['wide characters take two', '漢字 ok', 7],
    ['an emoji beyond the basic plane takes two', 'a😀b', 4],
    ['accented letters take one', 'größe', 5],
    ['empty', '', 0],
  ])('%s', (_name, text, columns) => {
    expect(textColumns(text)).toBe(columns);
  });
});

describe('row heights', () => {
  const { lines } = parseDiff('@@ -1,2 +1,2 @@\n-short\n-' + 'x'.repeat(95) + '\n+' + 'y'.repeat(30) + '\n+new\n ctx\n');
  const list = lineListOf(lines);
  const rows = new SplitRowBuilder();
  rows.extend(list, true);
  const columns = lines.map((l) => textColumns(l.text));

  it('gives hunk headers and code rows their fixed heights in the unified table', () => {
    expect([...unifiedHeights(list)]).toEqual([HUNK_HEIGHT, LINE_HEIGHT, LINE_HEIGHT, LINE_HEIGHT, LINE_HEIGHT, LINE_HEIGHT]);
  });

  it('makes a side by side row as high as its longer wrapped side', () => {
    // Rows: hunk, short|yyy (30 → 1 line at 40 columns), xxx (95 → 3 lines)|new, ctx|ctx.
    expect([...splitHeights(rows, columns, 40)]).toEqual([HUNK_HEIGHT, LINE_HEIGHT, 3 * LINE_HEIGHT, LINE_HEIGHT]);
    // Before the width is known every row is one line.
    expect([...splitHeights(rows, columns, 0)]).toEqual([HUNK_HEIGHT, LINE_HEIGHT, LINE_HEIGHT, LINE_HEIGHT]);
    expect([wrappedLines(0, 40), wrappedLines(40, 40), wrappedLines(41, 40)]).toEqual([1, 1, 2]);
  });
});

describe('the rows built', () => {
  // A hunk header (24) then 999 code rows (20 each).
  const offsets = rowOffsets(Float64Array.from({ length: 1000 }, (_, i) => (i === 0 ? 24 : 20)));

  it('finds the row under a height, clamped to the rows there are', () => {
    expect([rowAt(offsets, -50), rowAt(offsets, 0), rowAt(offsets, 23.9), rowAt(offsets, 24), rowAt(offsets, 44), rowAt(offsets, 1e9)]).toEqual([
      0, 0, 0, 1, 2, 999,
    ]);
    expect(offsets[1000]).toBe(24 + 999 * 20);
  });

  it('builds the rows in view and a margin, whatever the length of the diff', () => {
    expect(rowsInView(offsets, 0, 400, 100)).toEqual({ start: 0, end: 25 });
    expect(rowsInView(offsets, 10_004, 400, 100)).toEqual({ start: 495, end: 526 });
    expect(rowsInView(rowOffsets([]), 0, 400)).toEqual({ start: 0, end: 0 });
  });

  it('stands gaps of the right height for the rows not built, and keeps a selection built', () => {
    const window = rowWindow(offsets, [
      { start: 500, end: 503 },
      { start: 10, end: 12 },
    ]);
    expect(window.items).toEqual([-1, 10, 11, -2, 500, 501, 502, -3]);
    expect(window.gaps).toEqual([24 + 9 * 20, 488 * 20, 497 * 20]);
    // Overlapping ranges merge; the first row needs no gap above it.
    expect(rowWindow(offsets, [{ start: 0, end: 3 }, { start: 2, end: 1000 }])).toEqual({ items: Array.from({ length: 1000 }, (_, i) => i), gaps: [] });
  });
});
