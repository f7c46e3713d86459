import { describe, expect, it } from 'vitest';
import { matchName } from '../refs/matcher';
import { loweredScore, matchScore, rank } from './ranking';

describe('matchScore', () => {
  it.each([
    ['a whole-piece match scores its position', 'main', 'feature/main', 8],
    ['at the start it scores 0', 'fea', 'feature', 0],
    ['each gap costs ten', 'fe', 'fxe', 10 * 1 + 0],
    ['gaps and a late start add up', 'ab', 'xxaxxb', 10 * 2 + 2],
  ])('%s', (_name, query, text, expected) => {
    const hits = matchName(query, text)!.hits;
    expect(matchScore(hits)).toBe(expected);
    const q = query.toLowerCase();
    expect(loweredScore(q, [...q], text.toLowerCase())).toBe(expected);
  });

  it('gives -1 when the query is not in the text', () => {
    expect(loweredScore('zz', ['z', 'z'], 'piza')).toBe(-1);
  });
});

describe('rank', () => {
  const names = ['src/app/main.ts', 'Main.svelte', 'docs/my-amazing-notes.md', 'readme', 'domain.ts'];

  it('orders by score, keeps ties in their own order, ignores case and cuts to the limit', () => {
    const ranked = rank(names, (n) => n, 'main', 3);
    expect(ranked.map((r) => r.entry)).toEqual(['Main.svelte', 'domain.ts', 'src/app/main.ts']);
    expect(ranked[0].hits).toEqual([0, 1, 2, 3]);
  });

  it('gives the first entries in their own order without a query', () => {
    expect(rank(names, (n) => n, '', 2).map((r) => r.entry)).toEqual(['src/app/main.ts', 'Main.svelte']);
  });
});
