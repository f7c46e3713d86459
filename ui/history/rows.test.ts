import { describe, expect, it } from 'vitest';
import {
  assignSlots,
  imageBlobSpecs,
  type RowSlot,
  inIndexOrder,
  isImagePath,
  keepRowOnShrink,
  scrollToShow,
  slotCount,
  scrollToThird,
  shortSubject,
  SPLIT_BELOW,
  SPLIT_SIDE,
  splitShare,
  staysAboveDetails,
  visibleRange,
} from './rows';

describe('rows', () => {
  it.each([
    [0, 600, 36, 2000, { start: 0, end: 25 }],
    [3600, 600, 36, 2000, { start: 92, end: 125 }],
    [0, 0, 30, 2000, { start: 0, end: 28 }],
    [71_000, 600, 36, 2000, { start: 1964, end: 1997 }],
    [71_500, 600, 36, 2000, { start: 1978, end: 2000 }],
    [0, 600, 36, 0, { start: 0, end: 0 }],
  ])('builds rows for scrollTop %i', (top, viewport, height, count, range) => {
    expect(visibleRange(top, viewport, height, count)).toEqual(range);
  });

  describe('slots', () => {
    const rows = (list: RowSlot[]) => list.map((r) => `${r.slot}:${r.index}${r.parked ? ' parked' : ''}`).join(' ');
    const range = (start: number, end: number) => ({ start, end });

    it('places a range by index modulo the slot count, in index order when asked', () => {
      expect(rows(assignSlots([], range(3, 8), range(3, 8), 5, true))).toBe('3:3 4:4 0:5 1:6 2:7');
      expect(inIndexOrder(assignSlots([], range(3, 8), range(3, 8), 5, false))).toBe(true);
    });

    it('keeps the records of rows that stay, and re-uses the slots of rows that left in place', () => {
      const before = assignSlots([], range(0, 5), range(0, 5), 5, true);
      const after = assignSlots(before, range(2, 7), range(2, 7), 5, false);
      expect(rows(after)).toBe('0:5 1:6 2:2 3:3 4:4');
      expect(after[2]).toBe(before[2]);
      expect(after[0]).not.toBe(before[0]);
      expect(inIndexOrder(after)).toBe(false);
      const still = assignSlots(after, range(2, 7), range(2, 7), 5, true);
      expect(rows(still)).toBe('2:2 3:3 4:4 0:5 1:6');
      expect(still[0]).toBe(before[2]);
    });

    it('leaves slots outside the eager range on their old row until a later call', () => {
      const before = assignSlots([], range(0, 5), range(0, 5), 5, true);
      const first = assignSlots(before, range(2, 7), range(2, 6), 5, false);
      expect(rows(first)).toBe('0:5 1:1 2:2 3:3 4:4');
      expect(rows(assignSlots(first, range(2, 7), range(2, 7), 5, false))).toBe('0:5 1:6 2:2 3:3 4:4');
    });

    it('parks the slots a shorter range does not use, and adds new slots last', () => {
      const before = assignSlots([], range(0, 5), range(0, 5), 5, true);
      const shorter = assignSlots(before, range(1, 5), range(1, 5), 5, false);
      expect(rows(shorter)).toBe('0:0 parked 1:1 2:2 3:3 4:4');
      expect(shorter[1]).toBe(before[1]);
      // Parked again, the slot keeps its record; scrolling on, it takes the row that arrives in it.
      expect(assignSlots(shorter, range(1, 5), range(1, 5), 5, false)[0]).toBe(shorter[0]);
      expect(rows(assignSlots(shorter, range(2, 6), range(2, 6), 5, false))).toBe('0:5 1:1 parked 2:2 3:3 4:4');
      // Even outside the rows to draw at once: a parked row shows nothing to leave in place.
      expect(rows(assignSlots(shorter, range(2, 6), range(2, 5), 5, false))).toBe('0:5 1:1 parked 2:2 3:3 4:4');
      expect(rows(assignSlots(before, range(0, 7), range(0, 7), 7, false))).toBe('0:0 1:1 2:2 3:3 4:4 5:5 6:6');
      expect(rows(assignSlots(before.slice(2), range(0, 5), range(0, 5), 5, false))).toBe('2:2 3:3 4:4 0:0 1:1');
      // Fewer slots (a smaller view) drop the rest.
      expect(rows(assignSlots(before, range(0, 3), range(0, 3), 3, true))).toBe('0:0 1:1 2:2');
    });

    it('puts parked rows in index order with the range once still', () => {
      const scrolled = assignSlots(assignSlots([], range(0, 5), range(0, 5), 5, true), range(2, 6), range(2, 6), 5, false);
      expect(rows(scrolled)).toBe('0:5 1:1 parked 2:2 3:3 4:4');
      const still = assignSlots(scrolled, range(2, 6), range(2, 6), 5, true);
      expect(rows(still)).toBe('1:1 parked 2:2 3:3 4:4 0:5');
      expect(inIndexOrder(still)).toBe(true);
    });

    it('counts the slots a view needs: the rows in view, one partly shown, and the overscan', () => {
      expect(slotCount(600, 36)).toBe(17 + 1 + 16);
      expect(slotCount(0, 30)).toBe(20 + 1 + 16);
    });
  });

  it('scrolls just enough for keys and a third of the way for selections', () => {
    expect(scrollToShow(5, 36, 0, 360)).toBeNull();
    expect(scrollToShow(10, 36, 0, 360)).toBe(36);
    expect(scrollToShow(2, 36, 200, 360)).toBe(72);
    expect(scrollToThird(50, 36, 0, 360)).toBe(1800 - 120);
    expect(scrollToThird(1, 36, 0, 360)).toBeNull();
  });

  it('shortens long subjects', () => {
    expect(shortSubject('x'.repeat(42))).toBe('x'.repeat(42));
    expect(shortSubject('x'.repeat(43))).toBe(`${'x'.repeat(40)}\u2026`);
  });

  it('knows image files and their blob names', () => {
    expect(isImagePath('a/Logo.PNG')).toBe(true);
    expect(isImagePath('a.tiff')).toBe(true);
    expect(isImagePath('png')).toBe(false);
    expect(imageBlobSpecs('h', { path: 'a.png', oldPath: null, status: 'modified' }, true)).toEqual({ before: 'h^:a.png', after: 'h:a.png' });
    expect(imageBlobSpecs('h', { path: 'b.png', oldPath: 'a.png', status: 'renamed' }, true).before).toBe('h^:a.png');
    expect(imageBlobSpecs('h', { path: 'a.png', oldPath: null, status: 'added' }, true).before).toBeNull();
    expect(imageBlobSpecs('h', { path: 'a.png', oldPath: null, status: 'modified' }, false).before).toBeNull();
    expect(imageBlobSpecs('h', { path: 'a.png', oldPath: null, status: 'deleted' }, true).after).toBeNull();
  });
});

describe('splitShare', () => {
  it('follows the pointer within its bounds', () => {
    expect(splitShare(300, 100, 400, SPLIT_BELOW)).toBe(0.5);
    expect(splitShare(100, 100, 400, SPLIT_BELOW)).toBe(0.2);
    expect(splitShare(900, 100, 400, SPLIT_SIDE)).toBe(0.78);
  });
});

describe('keepRowOnShrink', () => {
  it('moves a row the shorter view would hide just enough to show it whole', () => {
    // Row 19 spans 684..720 in a 720-pixel view; the view shrinks to 360.
    expect(keepRowOnShrink(19, 36, 0, 720, 360)).toBe(720 - 360);
    // A banner takes 44 pixels off a view whose last row is the selected one.
    expect(keepRowOnShrink(28, 36, 1044 - 400, 400, 378)).toBe(1044 - 378);
    // A row cut at the bottom edge before is shown whole after.
    expect(keepRowOnShrink(10, 36, 0, 370, 350)).toBe(396 - 350);
  });

  it('leaves the list alone when the row still shows, or did not show before', () => {
    expect(keepRowOnShrink(3, 36, 0, 720, 360)).toBeNull();
    expect(keepRowOnShrink(40, 36, 0, 720, 360)).toBeNull();
    // Cut at the top edge, the row is left as it is: the view shrank at its bottom.
    expect(keepRowOnShrink(2, 36, 100, 720, 360)).toBeNull();
  });

  it('acts only when the view got shorter, and after it was first measured', () => {
    expect(keepRowOnShrink(19, 36, 0, 360, 720)).toBeNull();
    expect(keepRowOnShrink(19, 36, 0, 720, 720)).toBeNull();
    expect(keepRowOnShrink(19, 36, 0, 0, 360)).toBeNull();
    expect(keepRowOnShrink(19, 36, 0, 720, 0)).toBeNull();
  });

  it('shows the top of a row taller than the view', () => {
    expect(keepRowOnShrink(2, 36, 60, 200, 20)).toBe(72);
    expect(keepRowOnShrink(2, 36, 72, 200, 20)).toBe(72);
  });
});

describe('staysAboveDetails', () => {
  it('tells whether a row still shows once the details take the lower part of the view', () => {
    // A view from 100 to 900: at a share of 0.5 the list ends at 500, the splitter reaching 2 pixels over it.
    expect(staysAboveDetails(498, 100, 800, 0.5)).toBe(true);
    expect(staysAboveDetails(499, 100, 800, 0.5)).toBe(false);
    expect(staysAboveDetails(700, 100, 800, 0.5)).toBe(false);
    expect(staysAboveDetails(700, 100, 800, 0.8)).toBe(true);
  });
});
