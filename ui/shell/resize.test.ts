import { describe, expect, it } from 'vitest';
import { arrowSize, dragSize } from './resize';

const range = { min: 200, max: 440 };

describe('panel resizing', () => {
  it.each([
    ['grows with the pointer', 248, 100, 150.4, false, 298],
    ['shrinks when mirrored', 248, 100, 130, true, 218],
    ['stops at the maximum', 400, 0, 300, false, 440],
    ['stops at the minimum', 220, 300, 0, false, 200],
  ])('drag %s', (_name, start, startX, x, mirrored, expected) => {
    expect(dragSize(start, startX, x, mirrored, range)).toBe(expected);
  });

  it.each([
    ['ArrowRight', false, false, 264],
    ['ArrowLeft', false, false, 232],
    ['ArrowRight', true, false, 296],
    ['ArrowRight', false, true, 232],
  ])('%s (shift %s, mirrored %s)', (key, shift, mirrored, expected) => {
    expect(arrowSize(248, key, shift, mirrored, range)).toBe(expected);
  });

  it('ignores other keys', () => {
    expect(arrowSize(248, 'ArrowUp', false, false, range)).toBeNull();
  });
});
