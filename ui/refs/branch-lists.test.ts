import { describe, expect, it } from 'vitest';
import type { BranchInfo } from '../shell/records';
import { commitOfRef, dropTarget, fetchedAgo, filterRefs, firstHighlight, groupBranches, inBlocks, sortTags, switcherGroups, switcherItems } from './branch-lists';

function branch(name: string, extra: Partial<BranchInfo> = {}): BranchInfo {
  return { name, kind: 'local', isHead: false, upstream: null, ahead: 0, behind: 0, updated: 0, ...extra };
}

describe('switcherGroups', () => {
  const branches = [
    branch('main', { isHead: true, upstream: 'origin/main', updated: 1 }),
    branch('old-main-fix', { updated: 50 }),
    branch('m-a-i-n', { updated: 100 }),
    branch('mainline', { updated: 10 }),
    branch('origin/main', { kind: 'remote' }),
    branch('origin/feature', { kind: 'remote' }),
  ];

  it('orders current, then whole-piece matches, then newest', () => {
    const { local } = switcherGroups(branches, 'main');
    expect(local.map((e) => e.branch.name)).toEqual(['main', 'old-main-fix', 'mainline', 'm-a-i-n']);
  });

  it('hides remote branches that a local branch tracks', () => {
    const { remote } = switcherGroups(branches, '');
    expect(remote.map((e) => e.branch.name)).toEqual(['origin/feature']);
  });

  it('caps the remote group at 60', () => {
    const many = Array.from({ length: 70 }, (_, i) => branch(`origin/b${i}`, { kind: 'remote' }));
    expect(switcherGroups(many, '').remote).toHaveLength(60);
  });
});

describe('filterRefs', () => {
  const refs = [branch('main'), branch('Feature/Login'), branch('origin/main', { kind: 'remote' })];
  it.each([
    ['', ['main', 'Feature/Login', 'origin/main']],
    ['MAIN', ['main', 'origin/main']],
    ['feature/l', ['Feature/Login']],
    // The text is taken as typed: spaces are part of the substring.
    ['main ', []],
    [' ', []],
  ])('filter %j', (filter, names) => {
    expect(filterRefs(refs, filter).map((b) => b.name)).toEqual(names);
  });
});

describe('groupBranches', () => {
  it('dissolves single local folders and keeps remote ones', () => {
    const local = groupBranches([branch('feature/b'), branch('fix/x'), branch('feature/a'), branch('main', { isHead: true }), branch('dev')], false);
    expect(local.top.map((e) => e.label)).toEqual(['main', 'dev', 'fix/x']);
    expect(local.folders).toEqual([
      { name: 'feature', branches: [{ branch: branch('feature/a'), label: 'a' }, { branch: branch('feature/b'), label: 'b' }] },
    ]);
    const remote = groupBranches([branch('origin/main', { kind: 'remote' })], true);
    expect(remote.top).toEqual([]);
    expect(remote.folders.map((f) => [f.name, f.branches.map((b) => b.label)])).toEqual([['origin', ['main']]]);
  });

  it('sorts tags newest first', () => {
    expect(sortTags([branch('v1', { updated: 1 }), branch('v2', { updated: 2 })]).map((t) => t.name)).toEqual(['v2', 'v1']);
  });
});

describe('drops and lookups', () => {
  const main = branch('main', { upstream: 'origin/main' });
  it.each([
    ['a branch onto itself', main, main, null],
    ['a remote onto the branch tracking it', branch('origin/main', { kind: 'remote' }), main, null],
    ['onto a remote', main, branch('origin/x', { kind: 'remote' }), null],
    ['a branch onto another', branch('dev'), main, 'main'],
  ])('%s', (_name, source, candidate, expected) => {
    expect(dropTarget(source, candidate)?.name ?? null).toBe(expected);
  });

  it('finds the commit a row points at', () => {
    const commits = [{ refs: ['HEAD -> main', 'tag: v1'] }, { refs: ['dev'] }];
    expect(commitOfRef(commits, branch('main'))).toBe(commits[0]);
    expect(commitOfRef(commits, branch('v1', { kind: 'tag' }))).toBe(commits[0]);
    expect(commitOfRef(commits, branch('dev'))).toBe(commits[1]);
    expect(commitOfRef(commits, branch('gone'))).toBeNull();
  });

  it('words the last fetch', () => {
    expect(fetchedAgo(0, 59_000)).toBe('just now');
    expect(fetchedAgo(0, 5 * 60_000)).toBe('5 min ago');
    expect(fetchedAgo(0, 2.6 * 3_600_000)).toBe('3 h ago');
  });
});

describe('switcherItems', () => {
  const branches = [branch('main', { isHead: true }), branch('dev')];
  const valid = (name: string) => !name.includes(' ');

  it('offers to create a new valid name, last', () => {
    const items = switcherItems(branches, 'new-thing', valid);
    expect(items).toEqual([{ kind: 'create', name: 'new-thing' }]);
    expect(firstHighlight(items)).toBe(0);
  });

  it('lists an existing name instead of offering it', () => {
    const items = switcherItems(branches, 'dev', valid);
    expect(items.map((i) => (i.kind === 'create' ? 'create' : i.entry.branch.name))).toEqual(['dev']);
  });

  it('offers nothing for an invalid name and starts past the current branch', () => {
    expect(switcherItems(branches, 'a b', valid)).toEqual([]);
    expect(firstHighlight(switcherItems(branches, '', valid))).toBe(1);
  });
});

describe('inBlocks', () => {
  it.each([
    [0, []],
    [3, [3]],
    [4, [4]],
    [9, [4, 4, 1]],
  ])('splits %i rows into blocks of four', (count, sizes) => {
    const rows = Array.from({ length: count }, (_, i) => i);
    const blocks = inBlocks(rows, 4);
    expect(blocks.map((b) => b.length)).toEqual(sizes);
    expect(blocks.flat()).toEqual(rows);
  });
});
