// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import type { MenuItem } from '../shell/chrome-state.svelte';
import type { BranchInfo } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';
import type { RefDialogs } from './ref-dialogs';
import { dropMenuItems, refMenuItems } from './ref-menus';

function branch(name: string, kind: BranchInfo['kind'] = 'local', isHead = false): BranchInfo {
  return { name, kind, isHead, upstream: null, ahead: 0, behind: 0, updated: 0 };
}

const labels = (items: MenuItem[]) =>
  items.map((i) => (i.kind === 'separator' ? '---' : i.kind === 'header' ? `[${i.label}]` : 'label' in i ? i.label + (i.hint ? ` (${i.hint})` : '') : ''));

const main = branch('main', 'local', true);
const tab = { headBranch: main } as unknown as RepoTab;
const dialogs = {} as RefDialogs;

describe('ref menus', () => {
  it.each([
    ['a tag', branch('v1', 'tag'), ['[v1]', 'New branch from this tag…', 'Copy name', '---', 'Delete tag']],
    ['the current branch', main, ['[main]', 'New branch from here…', 'New tag here…', '---', 'Rename…', 'Copy name']],
    [
      'another local branch',
      branch('dev'),
      ['[dev]', 'Switch to this branch', 'New branch from here…', 'Merge into main', 'New tag here…', '---', 'Rename…', 'Copy name', '---', 'Delete…'],
    ],
    [
      'a remote branch',
      branch('origin/dev', 'remote'),
      ['[origin/dev]', 'Switch to this branch', 'New branch from here…', 'Merge into main', 'New tag here…', '---', 'Copy name', '---', 'Delete from remote…'],
    ],
  ])('for %s', (_name, ref, expected) => {
    expect(labels(refMenuItems(tab, ref, dialogs))).toEqual(expected);
  });

  it('offers merge and rebase on a drop, hinting a switch of branch', () => {
    expect(labels(dropMenuItems(tab, branch('dev'), main))).toEqual([
      '[dev  →  main]',
      'Merge dev into main',
      'Rebase dev onto main (switches branch)',
      '---',
      'Cancel',
    ]);
    expect(labels(dropMenuItems(tab, branch('origin/x', 'remote'), branch('dev')))).toEqual([
      '[origin/x  →  dev]',
      'Merge origin/x into dev (switches branch)',
      '---',
      'Cancel',
    ]);
  });
});
