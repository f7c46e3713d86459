import { copyText } from '../shared/clipboard';
import type { MenuItem } from '../shell/chrome-state.svelte';
import type { BranchInfo } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';
import { branchPoint, tagPoint, type RefDialogs } from './ref-dialogs';

/** The context menu of a branch or tag row. */
export function refMenuItems(tab: RepoTab, ref: BranchInfo, dialogs: RefDialogs): MenuItem[] {
  if (ref.kind === 'tag') {
    return [
      { kind: 'header', label: ref.name },
      { label: 'New branch from this tag\u2026', icon: 'branch', run: () => void dialogs.newBranch(tab, tagPoint(ref.name)) },
      { label: 'Copy name', run: () => copyText(ref.name) },
      { kind: 'separator' },
      { label: 'Delete tag', icon: 'trash', danger: true, run: () => void dialogs.deleteTag(tab, ref.name) },
    ];
  }
  const current = tab.headBranch;
  const items: MenuItem[] = [{ kind: 'header', label: ref.name }];
  if (!ref.isHead) items.push({ label: 'Switch to this branch', icon: 'branch', run: () => void tab.checkout(ref) });
  items.push({ label: 'New branch from here\u2026', icon: 'plus', run: () => void dialogs.newBranch(tab, branchPoint(ref.name)) });
  if (!ref.isHead && current) {
    items.push({ label: `Merge into ${current.name}`, run: () => void dialogs.mergeIntoCurrent(tab, ref.name) });
  }
  items.push({ label: 'New tag here\u2026', icon: 'tag', run: () => void dialogs.newTag(tab, branchPoint(ref.name)) });
  items.push({ kind: 'separator' });
  if (ref.kind === 'local') items.push({ label: 'Rename\u2026', run: () => void dialogs.renameBranch(tab, ref) });
  items.push({ label: 'Copy name', run: () => copyText(ref.name) });
  if (!ref.isHead) {
    items.push({ kind: 'separator' });
    items.push({
      label: ref.kind === 'remote' ? 'Delete from remote\u2026' : 'Delete\u2026',
      icon: 'trash',
      danger: true,
      run: () => void dialogs.deleteBranch(tab, ref),
    });
  }
  return items;
}

/** The menu that opens when a dragged branch is dropped on another. */
export function dropMenuItems(tab: RepoTab, source: BranchInfo, target: BranchInfo): MenuItem[] {
  const items: MenuItem[] = [
    { kind: 'header', label: `${source.name}  \u2192  ${target.name}` },
    {
      label: `Merge ${source.name} into ${target.name}`,
      hint: target.isHead ? undefined : 'switches branch',
      run: () => void tab.mergeInto(source.name, target.name),
    },
  ];
  if (source.kind === 'local') {
    items.push({
      label: `Rebase ${source.name} onto ${target.name}`,
      hint: source.isHead ? undefined : 'switches branch',
      run: () => void tab.rebaseOnto(source.name, target.name),
    });
  }
  items.push({ kind: 'separator' }, { label: 'Cancel', run: () => undefined });
  return items;
}
