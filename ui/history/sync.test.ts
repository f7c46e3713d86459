import { describe, expect, it } from 'vitest';
import type { BranchInfo, CommitInfo } from '../shell/records';
import { computeSync } from './sync';

function commit(hash: string, parents: string[], refs: string[] = []): CommitInfo {
  return { hash, shortHash: hash, parents, author: 'A', email: 'a@x', timestamp: 0, subject: hash, refs };
}
function branch(name: string, extra: Partial<BranchInfo> = {}): BranchInfo {
  return { name, kind: 'local', isHead: false, upstream: null, ahead: 0, behind: 0, updated: 0, ...extra };
}

describe('computeSync', () => {
  it('is empty for an empty log', () => {
    expect(computeSync([], [branch('main')]).size).toBe(0);
  });

  it('marks local-only commits to push and remote ones synced', () => {
    const commits = [commit('c', ['b'], ['HEAD -> main']), commit('b', ['a'], ['origin/main']), commit('a', [])];
    const sync = computeSync(commits, [branch('main', { isHead: true, upstream: 'origin/main', ahead: 1 }), branch('origin/main', { kind: 'remote' })]);
    expect(Object.fromEntries(sync)).toEqual({ c: 'push', b: 'synced', a: 'synced' });
  });

  it('marks upstream commits the branch lacks to pull, over synced', () => {
    const commits = [commit('r', ['a'], ['origin/main']), commit('a', [], ['HEAD -> main', 'tag: v1'])];
    const sync = computeSync(commits, [branch('main', { upstream: 'origin/main', behind: 1 }), branch('origin/main', { kind: 'remote' })]);
    expect(Object.fromEntries(sync)).toEqual({ r: 'pull', a: 'synced' });
  });

  it('leaves commits on no branch unmarked', () => {
    const sync = computeSync([commit('x', [], ['HEAD']), commit('y', [])], [branch('main')]);
    expect(sync.size).toBe(0);
  });
});
