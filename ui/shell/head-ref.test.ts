import { describe, expect, it } from 'vitest';
import { findHeadCommit, isHeadCommit, isHeadRef } from './head-ref';

describe('HEAD detection', () => {
  it.each([
    ['HEAD', true],
    ['HEAD -> main', true],
    ['HEAD -> HEADER', true],
    ['HEADER', false],
    ['HEADER -> x', false],
    ['HEAD->main', false],
    ['origin/HEAD', false],
    ['tag: HEAD', false],
    ['main', false],
  ])('%s is HEAD: %s', (ref, expected) => {
    expect(isHeadRef(ref)).toBe(expected);
  });

  it('finds the commit HEAD is on, past one on a branch named HEADER', () => {
    const commits = [
      { hash: 'a', refs: ['HEADER', 'tag: v2'] },
      { hash: 'b', refs: ['origin/main', 'HEAD -> main'] },
      { hash: 'c', refs: ['HEAD'] },
    ];
    expect(findHeadCommit(commits)?.hash).toBe('b');
    expect(findHeadCommit(commits.slice(0, 1))).toBeNull();
    expect(isHeadCommit([])).toBe(false);
  });
});
