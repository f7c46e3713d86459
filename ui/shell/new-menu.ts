import type { MenuItem } from './chrome-state.svelte';
import type { CreateDialogs } from './create-dialogs';
import { isMac } from './platform';
import type { RepoTab } from './repo-tab.svelte';

/** The toolbar's "New" menu; items that need a repository are disabled without one. */
export function newMenuItems(tab: RepoTab | null, dialogs: CreateDialogs, openFolder: () => void): MenuItem[] {
  const repoTab = tab?.repo ? tab : null;
  const withRepo = (run: (t: RepoTab) => void) => () => repoTab && run(repoTab);
  return [
    { kind: 'header', label: 'In this repository' },
    { label: 'Branch…', icon: 'branch', hint: isMac() ? '⇧⌘B' : 'Ctrl+Shift+B', disabled: !repoTab, run: withRepo((t) => dialogs.newBranch(t)) },
    { label: 'Tag…', icon: 'tag', disabled: !repoTab, run: withRepo((t) => dialogs.newTag(t)) },
    { label: 'File…', icon: 'file', disabled: !repoTab, run: withRepo((t) => dialogs.newFile(t)) },
    { label: 'Folder…', icon: 'folder', disabled: !repoTab, run: withRepo((t) => dialogs.newFolder(t)) },
    { kind: 'separator' },
    { label: 'Stash changes…', icon: 'stash', disabled: !repoTab, run: withRepo((t) => dialogs.stash(t)) },
    { label: 'Apply latest stash', icon: 'applyStash', disabled: !repoTab, run: withRepo((t) => void t.stashPop()) },
    { kind: 'separator' },
    { kind: 'header', label: 'Repositories' },
    { label: 'Clone repository…', icon: 'clone', run: () => dialogs.clone() },
    { label: 'New repository…', icon: 'repoNew', run: () => dialogs.newRepository() },
    { label: 'Open repository…', icon: 'open', run: openFolder },
  ];
}
