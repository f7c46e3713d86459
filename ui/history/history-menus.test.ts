// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import type { RefDialogs } from '../refs/ref-dialogs';
import type { MenuItem } from '../shell/chrome-state.svelte';
import type { BranchInfo, CommitInfo } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';
import { commitMenuItems, switchMenuItems } from './history-menus';

function branch(name: string, isHead = false): BranchInfo {
  return { name, kind: 'local', isHead, upstream: null, ahead: 0, behind: 0, updated: 0 };
}
function commit(hash: string, refs: string[], subject = 'A subject'): CommitInfo {
  return { hash, shortHash: hash.slice(0, 7), parents: [], author: 'A', email: '', timestamp: 0, subject, refs };
}
const labels = (items: MenuItem[]) =>
  items.map((i) =>
    i.kind === 'separator' ? '---' : i.kind === 'header' ? `[${i.label}]` : 'label' in i ? `${i.label}${i.disabled ? ' (off)' : ''}` : '',
  );

describe('history menus', () => {
  const head = commit('aaaaaaa1', ['HEAD -> main', 'b1', 'b2', 'b3', 'b4']);
  const other = commit('bbbbbbb2', [], 'x'.repeat(50));
  const tab = {
    branches: [branch('main', true), branch('b1'), branch('b2'), branch('b3'), branch('b4')],
    headCommit: head,
  } as unknown as RepoTab;
  const dialogs = {} as RefDialogs;

  it('switch menu: up to three branches here, and the head commit disabled', () => {
    expect(labels(switchMenuItems(tab, head, dialogs))).toEqual([
      '[aaaaaaa  ·  A subject]',
      'Switch to b1',
      'Switch to b2',
      'Switch to b3',
      "You're on this commit (off)",
      'New branch here and switch\u2026',
      '---',
      'Cancel',
    ]);
    expect(labels(switchMenuItems(tab, other, dialogs))[0]).toBe(`[bbbbbbb  ·  ${'x'.repeat(40)}\u2026]`);
  });

  it('commit menu: check out is off on the head commit', () => {
    expect(labels(commitMenuItems(tab, head, dialogs))).toEqual([
      '[aaaaaaa]',
      'Check out this commit (off)',
      'New branch here\u2026',
      'New tag here\u2026',
      'Explain with AI',
      '---',
      'Copy hash',
      'Copy message',
    ]);
  });
});
