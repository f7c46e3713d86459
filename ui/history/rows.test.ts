import { describe, expect, it } from 'vitest';
import { imageBlobSpecs, isImagePath, scrollToShow, scrollToThird, shortSubject, SPLIT_BELOW, SPLIT_SIDE, splitShare, visibleRange } from './rows';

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
