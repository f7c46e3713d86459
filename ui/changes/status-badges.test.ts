import { describe, expect, it } from 'vitest';
import { fileTooltip, splitPath, STATUS_BADGES, statusBadge } from './status-badges';

describe('status badges', () => {
  it.each([
    ['added', 'A', 'Added', 'var(--added)'],
    ['untracked', 'U', 'Untracked', 'var(--added)'],
    ['modified', 'M', 'Modified', 'var(--modified)'],
    ['deleted', 'D', 'Deleted', 'var(--deleted)'],
    ['renamed', 'R', 'Renamed', 'var(--renamed)'],
    ['copied', 'C', 'Copied', 'var(--renamed)'],
    ['typechange', 'T', 'Type changed', 'var(--modified)'],
    ['conflicted', '!', 'Conflicted', 'var(--conflict)'],
  ] as const)('%s reads %s, "%s", in %s', (status, letter, label, color) => {
    expect(STATUS_BADGES[status]).toEqual({ letter, label, color });
    expect(statusBadge(status)).toBe(STATUS_BADGES[status]);
  });

  it('gives an unknown status a neutral badge', () => {
    expect(statusBadge('unmerged-later').letter).toBe('?');
    expect(statusBadge('toString').letter).toBe('?');
  });
});

describe('file rows', () => {
  it.each([
    ['src/app/main.ts', 'src/app/', 'main.ts'],
    ['README.md', '', 'README.md'],
    ['a/b/', 'a/b/', ''],
  ])('splits %s into folder %s and name %s', (path, folder, name) => {
    expect(splitPath(path)).toEqual({ folder, name });
  });

  it('names the old path before an arrow for a rename, else the path', () => {
    expect(fileTooltip({ path: 'b.txt', oldPath: 'a.txt' })).toBe('a.txt \u2192 b.txt');
    expect(fileTooltip({ path: 'b.txt', oldPath: null })).toBe('b.txt');
  });
});
