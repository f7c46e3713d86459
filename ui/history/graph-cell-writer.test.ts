import { expect, it } from 'vitest';
import { writeGraphCell } from './graph-cell-writer';
import { rowCellShape, rowMarkup } from './graph-drawing';
import { layoutGraph } from './graph-layout';

it('draws what the markup draws, re-using the elements of the previous row', () => {
  const { rows, maxLanes } = layoutGraph([
    { hash: 'm', parents: ['a', 'b'] },
    { hash: 'a', parents: ['c'] },
    { hash: 'b', parents: ['c'] },
    { hash: 'c', parents: [] },
  ]);
  const cell = document.createElement('div');
  const parsed = document.createElement('div');
  let svg: Element | null = null;
  // A merge ring with the HEAD halo, discs, and back: every step changes the shape
  // of the drawing. The same row drawn again, with the halo and without, comes
  // from the drawing kept for it.
  for (const [index, isHead] of [[0, true], [1, false], [2, false], [3, false], [0, true], [0, false], [0, true]] as const) {
    writeGraphCell(cell, rowCellShape(rows[index], maxLanes, 36, isHead));
    parsed.innerHTML = rowMarkup(rows[index], maxLanes, 36, isHead);
    expect(cell.innerHTML).toBe(parsed.innerHTML);
    expect(cell.firstElementChild!.namespaceURI).toBe('http://www.w3.org/2000/svg');
    if (svg) expect(cell.firstElementChild).toBe(svg);
    svg = cell.firstElementChild;
  }
  writeGraphCell(cell, null);
  expect(cell.childNodes).toHaveLength(0);
});
