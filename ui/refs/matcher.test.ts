import { describe, expect, it } from 'vitest';
import { highlightPieces, matchName } from './matcher';

describe('matchName', () => {
  it.each([
    ['contiguous at its first occurrence', 'fea', 'Feature/fea', { hits: [0, 1, 2], contiguous: true }],
    ['scattered, greedy from the left', 'fb', 'feature/bar', { hits: [0, 8], contiguous: false }],
    ['no match when out of order', 'bf', 'feature/bar', null],
    ['empty query matches with no hits', '', 'main', { hits: [], contiguous: true }],
  ])('%s', (_name, query, name, expected) => {
    expect(matchName(query, name)).toEqual(expected);
  });

  it('cuts a name into emphasised pieces', () => {
    expect(highlightPieces('main', [1, 2])).toEqual([
      { text: 'm', hit: false },
      { text: 'ai', hit: true },
      { text: 'n', hit: false },
    ]);
  });
});
