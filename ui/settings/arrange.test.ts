import { describe, expect, it } from 'vitest';
import { dropIndex, makeRoomOffset, moveEntry } from './arrange';

// Five rows 30 pixels high: midpoints 15, 45, 75, 105, 135.
const MIDPOINTS = [15, 45, 75, 105, 135];

describe('dropIndex', () => {
  it.each([
    ['a small move stays put', 1, 45 + 20, 1],
    ['passing the next midpoint moves down one', 1, 76, 2],
    ['touching a midpoint is not passing it', 1, 75, 1],
    ['passing two midpoints moves down two', 0, 106, 3],
    ['beyond the last row lands last', 2, 500, 4],
    ['passing the previous midpoint moves up one', 3, 74, 2],
    ['above the first row lands first', 3, -40, 0],
  ])('%s', (_name, from, midpoint, expected) => {
    expect(dropIndex(MIDPOINTS, from, midpoint)).toBe(expected);
  });
});

describe('moving and making room', () => {
  it('moves an entry down and up', () => {
    expect(moveEntry(['a', 'b', 'c', 'd'], 0, 2)).toEqual(['b', 'c', 'a', 'd']);
    expect(moveEntry(['a', 'b', 'c', 'd'], 3, 1)).toEqual(['a', 'd', 'b', 'c']);
  });

  it('slides only the rows between the old and new place, towards the gap', () => {
    expect([0, 1, 2, 3, 4].map((i) => makeRoomOffset(i, 1, 3, 30))).toEqual([0, 0, -30, -30, 0]);
    expect([0, 1, 2, 3, 4].map((i) => makeRoomOffset(i, 3, 1, 30))).toEqual([0, 30, 30, 0, 0]);
  });
});
