import { describe, expect, it } from 'vitest';
import type { ChangeStatus, StatusEntry } from '../shell/records';
import { changedFolders, changedPaths } from './changed-paths';

const entry = (path: string, status: ChangeStatus, staged: boolean): StatusEntry => ({ path, oldPath: null, status, staged });

describe('changedPaths', () => {
  it.each([
    ['an unstaged entry after a staged one', [entry('a.ts', 'added', true), entry('a.ts', 'modified', false)], 'modified', false],
    ['an unstaged entry before a staged one', [entry('a.ts', 'modified', false), entry('a.ts', 'added', true)], 'modified', false],
    ['a conflict over a staged entry', [entry('a.ts', 'modified', true), entry('a.ts', 'conflicted', false)], 'conflicted', false],
    ['a staged entry alone', [entry('a.ts', 'renamed', true)], 'renamed', true],
  ])('keeps %s', (_name, status, kept, staged) => {
    const map = changedPaths(status);
    expect(map.size).toBe(1);
    expect(map.get('a.ts')).toMatchObject({ status: kept, staged });
  });

  it('marks every folder above a changed path, and no other', () => {
    const map = changedPaths([entry('src/ui/a.ts', 'modified', false), entry('src/b.ts', 'added', true), entry('top.md', 'untracked', false)]);
    expect([...changedFolders(map.keys())].sort()).toEqual(['src', 'src/ui']);
  });
});
