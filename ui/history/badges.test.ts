import { describe, expect, it } from 'vitest';
import type { BranchInfo } from '../shell/records';
import { badgeBranch, refBadges } from './badges';

function branch(name: string, kind: BranchInfo['kind'] = 'local'): BranchInfo {
  return { name, kind, isHead: false, upstream: null, ahead: 0, behind: 0, updated: 0 };
}

describe('refBadges', () => {
  it.each([
    [
      'a branch and its remote merge into one badge',
      ['HEAD -> main', 'origin/main'],
      [branch('main'), branch('origin/main', 'remote')],
      [{ label: 'main', kind: 'head', synced: true }],
    ],
    [
      'a slash ref naming no local branch is a remote badge',
      ['origin/feature'],
      [branch('origin/feature', 'remote')],
      [{ label: 'origin/feature', kind: 'remote', synced: false }],
    ],
    [
      'a local branch with a slash stays local',
      ['feature/x', 'origin/feature/x'],
      [branch('feature/x')],
      [{ label: 'feature/x', kind: 'local', synced: true }],
    ],
    [
      'a remote whose name begins with HEAD still shows; a HEADER branch is an ordinary branch',
      ['HEADER', 'HEADquarters/main'],
      [branch('HEADER'), branch('HEADquarters/main', 'remote')],
      [
        { label: 'HEADER', kind: 'local', synced: false },
        { label: 'HEADquarters/main', kind: 'remote', synced: false },
      ],
    ],
    [
      'sorted head, local, tag, remote, stable within a kind',
      ['origin/b', 'tag: v2', 'dev', 'tag: v1', 'HEAD', 'origin/a'],
      [branch('dev')],
      [
        { label: 'HEAD', kind: 'head', synced: false },
        { label: 'dev', kind: 'local', synced: false },
        { label: 'v2', kind: 'tag', synced: false },
        { label: 'v1', kind: 'tag', synced: false },
        { label: 'origin/b', kind: 'remote', synced: false },
        { label: 'origin/a', kind: 'remote', synced: false },
      ],
    ],
  ])('%s', (_name, refs, branches, expected) => {
    expect(refBadges(refs, branches)).toEqual(expected);
  });

  it('drags badges as their branch records, never tags or a bare HEAD', () => {
    const branches = [branch('main'), branch('origin/main', 'remote')];
    expect(badgeBranch({ label: 'main', kind: 'head', synced: false }, branches)?.kind).toBe('local');
    expect(badgeBranch({ label: 'origin/main', kind: 'remote', synced: false }, branches)?.kind).toBe('remote');
    expect(badgeBranch({ label: 'HEAD', kind: 'head', synced: false }, branches)).toBeNull();
    expect(badgeBranch({ label: 'main', kind: 'tag', synced: false }, branches)).toBeNull();
  });
});
