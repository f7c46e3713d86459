import type { AppState } from '../shell/app-state.svelte';
import type { ChromeState } from '../shell/chrome-state.svelte';
import { createDialogs } from '../shell/create-dialogs';
import { groupDialogs } from '../shell/group-dialogs';
import type { IconName } from '../shell/icons';
import type { RepoTab } from '../shell/repo-tab.svelte';
import { groupTitle, repositoryCount } from '../shell/tab-groups';
import type { PaletteAction } from './sources';

type Row = [id: string, label: string, key: string | null, description: string, icon: IconName, run: () => void];

/** Every action the palette offers for a repository tab, then one "Open group:" row per group with repositories. */
export function paletteActions(app: AppState, chrome: ChromeState, tab: RepoTab, ctrl: string): PaletteAction[] {
  const dialogs = () => createDialogs(app, chrome);
  const rows: Row[] = [
    ['changes', 'Go to Changes', '1', 'Stage files and commit.', 'changes', () => (tab.view = 'changes')],
    ['history', 'Go to History', '2', 'Browse commits and the branch graph.', 'history', () => (tab.view = 'history')],
    ['files', 'Go to Files', '3', 'The whole project as a tree.', 'files', () => (tab.view = 'files')],
    ['switch-branch', 'Switch branch…', 'B', 'Search and switch branches.', 'branch', () => (chrome.branchSwitcher = true)],
    ['new-branch', 'New branch…', null, 'Create a branch from the current commit.', 'branch', () => dialogs().newBranch(tab)],
    ['new-tag', 'New tag…', null, 'Tag the current commit.', 'tag', () => dialogs().newTag(tab)],
    ['new-file', 'New file…', null, 'Create a file in the repository.', 'file', () => dialogs().newFile(tab)],
    ['new-folder', 'New folder…', null, 'Create a folder in the repository.', 'folder', () => dialogs().newFolder(tab)],
    ['stash', 'Stash changes…', null, 'Put uncommitted changes aside.', 'stash', () => dialogs().stash(tab)],
    ['stash-pop', 'Apply latest stash', null, 'Bring back the most recent stash.', 'applyStash', () => void tab.stashPop()],
    ['fetch', 'Fetch all remotes', null, 'Download new commits without changing your files.', 'fetch', () => void tab.remote('fetch')],
    ['pull', 'Pull', null, 'Bring in commits from the upstream branch.', 'pull', () => void tab.remote('pull')],
    ['push', 'Push', null, 'Send your commits to the remote.', 'push', () => void tab.remote('push')],
    ['refresh', 'Refresh', 'R', 'Re-read the repository state.', 'fetch', () => void tab.refresh()],
    ['assistant', 'Open AI assistant', 'J', 'Chat about this repository.', 'sparkles', () => (chrome.assistant = true)],
    ['summarize', 'Summarize my changes with AI', null, 'Explain what your uncommitted changes do.', 'sparkles', () => chrome.askAssistant({ kind: 'summarize' })],
    ['review', 'Review staged changes with AI', null, 'Look for bugs before committing.', 'sparkles', () => chrome.askAssistant({ kind: 'review' })],
    ['clone', 'Clone repository…', null, 'Copy a repository from a URL.', 'clone', () => dialogs().clone()],
    ['new-repository', 'New repository…', null, 'Create an empty repository.', 'repoNew', () => dialogs().newRepository()],
    ['open-folder', 'Open repository in new tab…', 'O', 'Open a folder that contains a Git repository.', 'open', () => void app.openFolder()],
    ['new-tab', 'New tab', 'T', 'Open another repository side by side.', 'plus', () => void app.newTab()],
    [
      'settings',
      'Open settings',
      ',',
      'Colours, fonts, layout and AI.',
      'gear',
      () => {
        chrome.settingsPage = 'appearance';
        app.settingsOpen = true;
      },
    ],
    ['new-group', 'New tab group…', null, 'Group related repositories so they open together.', 'layers', () => void groupDialogs(app, chrome).newGroup(app.active)],
  ];
  const actions: PaletteAction[] = rows.map(([id, label, key, description, icon, run]) => ({
    id,
    label,
    keys: key === null ? null : `${ctrl} ${key}`,
    description,
    icon,
    run,
  }));
  for (const group of app.groups) {
    if (group.paths.length === 0) continue;
    actions.push({
      id: `group:${group.id}`,
      label: `Open group: ${groupTitle(group)}`,
      keys: null,
      description: `${repositoryCount(group.paths.length)}, opened side by side.`,
      icon: 'layers',
      run: () => void app.openGroup(group.id),
    });
  }
  return actions;
}
