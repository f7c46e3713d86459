import { describe, expect, it } from 'vitest';
import { nextEnabled, placeMenu } from './menu-placement';

const win = { width: 1360, height: 860 };
const menu = { width: 220, height: 300 };

describe('placeMenu', () => {
  it.each([
    ['at the point when it fits', 100, 100, { left: 100, top: 100 }],
    ['upwards and to the left near the bottom right corner', 1355, 855, { left: 1360 - 8 - 220, top: 555 - 3 }],
    ['upwards from the point when only the bottom overflows', 400, 700, { left: 400, top: 400 }],
    ['never above 8 pixels', 400, 200, { left: 400, top: 200 }],
    ['8 pixels from the left edge', 2, 10, { left: 8, top: 10 }],
  ])('places a menu %s', (_name, x, y, expected) => {
    expect(placeMenu(x, y, menu, win)).toEqual(expected);
  });

  it('keeps a menu taller than the space above the point at 8 pixels from the top', () => {
    expect(placeMenu(10, 500, { width: 220, height: 700 }, win).top).toBe(8);
  });
});

describe('nextEnabled', () => {
  it('skips disabled items and wraps around both ways', () => {
    const enabled = [true, false, true, true];
    expect(nextEnabled(enabled, 0, 1)).toBe(2);
    expect(nextEnabled(enabled, 3, 1)).toBe(0);
    expect(nextEnabled(enabled, 0, -1)).toBe(3);
    expect(nextEnabled(enabled, -1, 1)).toBe(0);
    expect(nextEnabled([false, false], 0, 1)).toBe(-1);
  });
});
