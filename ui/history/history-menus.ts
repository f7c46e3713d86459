import { explainCommit } from '../ai/explain-commit';
import { commitPoint, type RefDialogs } from '../refs/ref-dialogs';
import { copyText } from '../shared/clipboard';
import type { MenuItem } from '../shell/chrome-state.svelte';
import type { CommitInfo } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';
import { shortSubject } from './rows';

/** The menu a double-click opens: switch to a branch here, or check the commit out. */
export function switchMenuItems(tab: RepoTab, commit: CommitInfo, dialogs: RefDialogs): MenuItem[] {
  const items: MenuItem[] = [{ kind: 'header', label: `${commit.shortHash}  \u00b7  ${shortSubject(commit.subject)}` }];
  const here = tab.branches
    .filter((b) => b.kind === 'local' && !b.isHead && (commit.refs.includes(b.name) || commit.refs.includes(`HEAD -> ${b.name}`)))
    .slice(0, 3);
  for (const branch of here) items.push({ label: `Switch to ${branch.name}`, icon: 'branch', run: () => void tab.checkout(branch) });
  const isHead = tab.headCommit?.hash === commit.hash;
  items.push(
    isHead
      ? { label: "You're on this commit", icon: 'detached', disabled: true, run: () => undefined }
      : { label: 'Check out this commit', icon: 'detached', hint: 'detached HEAD', run: () => void tab.checkoutCommit(commit) },
  );
  items.push({ label: 'New branch here and switch\u2026', icon: 'plus', run: () => void dialogs.newBranch(tab, commitPoint(commit)) });
  items.push({ kind: 'separator' }, { label: 'Cancel', run: () => undefined });
  return items;
}

/** The right-click menu of a commit. `explain` asks the assistant about it. */
export function commitMenuItems(
  tab: RepoTab,
  commit: CommitInfo,
  dialogs: RefDialogs,
  explain: (commit: CommitInfo) => void = (c) => explainCommit(tab, c),
): MenuItem[] {
  return [
    { kind: 'header', label: commit.shortHash },
    {
      label: 'Check out this commit',
      icon: 'detached',
      hint: 'detached',
      disabled: tab.headCommit?.hash === commit.hash,
      run: () => void tab.checkoutCommit(commit),
    },
    { label: 'New branch here\u2026', icon: 'branch', run: () => void dialogs.newBranch(tab, commitPoint(commit)) },
    { label: 'New tag here\u2026', icon: 'tag', run: () => void dialogs.newTag(tab, commitPoint(commit)) },
    { label: 'Explain with AI', icon: 'sparkles', run: () => explain(commit) },
    { kind: 'separator' },
    { label: 'Copy hash', icon: 'copy', run: () => copyText(commit.hash) },
    { label: 'Copy message', run: () => copyText(commit.subject) },
  ];
}
