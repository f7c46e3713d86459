import type { AppState } from './app-state.svelte';
import type { ChromeState } from './chrome-state.svelte';
import type { FieldValue } from './form-rules';
import type { RepoTab } from './repo-tab.svelte';

/**
 * The dialogs behind the "New" menu and the welcome screen's buttons. These
 * are plain forms with the operations behind them; the ref and file views
 * install their own dialogs (with their name rules) through `installCreateDialogs`.
 */
export interface CreateDialogs {
  newBranch(tab: RepoTab): void;
  newTag(tab: RepoTab): void;
  newFile(tab: RepoTab): void;
  newFolder(tab: RepoTab): void;
  stash(tab: RepoTab): void;
  clone(): void;
  newRepository(): void;
}

const required = (message: string) => (value: FieldValue) => (String(value).trim() === '' ? message : null);

export function plainCreateDialogs(app: AppState, chrome: ChromeState): CreateDialogs {
  return {
    async newBranch(tab) {
      const v = await chrome.ask({
        title: 'New branch',
        icon: 'branch',
        confirm: 'Create branch',
        fields: [
          { key: 'name', label: 'Branch name', mono: true, placeholder: 'feature/my-change', validate: required('Enter a name.') },
          { key: 'checkout', kind: 'checkbox', label: 'Switch to it', value: true },
        ],
      });
      if (v) await tab.createBranch(String(v.name).trim(), null, v.checkout === true);
    },
    async newTag(tab) {
      const v = await chrome.ask({
        title: 'New tag',
        icon: 'tag',
        confirm: 'Create tag',
        fields: [
          { key: 'name', label: 'Tag name', mono: true, placeholder: 'v1.0.0', validate: required('Enter a name.') },
          { key: 'message', kind: 'textarea', label: 'Message', placeholder: 'Optional' },
        ],
      });
      if (v) await tab.createTag(String(v.name).trim(), null, String(v.message).trim() || null);
    },
    async newFile(tab) {
      const v = await chrome.ask({
        title: 'New file',
        icon: 'file',
        confirm: 'Create file',
        fields: [{ key: 'path', label: 'File path', mono: true, placeholder: 'src/new-file.ts', validate: required('Please enter a name.') }],
      });
      if (v) await tab.createFile(String(v.path).trim());
    },
    async newFolder(tab) {
      const v = await chrome.ask({
        title: 'New folder',
        icon: 'folder',
        confirm: 'Create folder',
        fields: [{ key: 'path', label: 'Folder path', mono: true, placeholder: 'src/components', validate: required('Please enter a name.') }],
      });
      if (v) await tab.createFolder(String(v.path).trim());
    },
    async stash(tab) {
      const v = await chrome.ask({
        title: 'Stash changes',
        icon: 'stash',
        confirm: 'Stash',
        fields: [
          { key: 'message', label: 'Message', placeholder: 'Optional' },
          { key: 'includeUntracked', kind: 'checkbox', label: 'Include untracked files', value: true },
        ],
      });
      if (v) await tab.stash(String(v.message).trim(), v.includeUntracked === true);
    },
    async clone() {
      const v = await chrome.ask({
        title: 'Clone repository',
        icon: 'clone',
        confirm: 'Clone',
        fields: [
          { key: 'url', label: 'Repository URL', mono: true, placeholder: 'https://example.com/team/project.git', validate: required('Enter the address to clone.') },
          { key: 'dest', kind: 'folder', label: 'Clone into', mono: true, validate: required('Choose a folder.') },
        ],
      });
      if (v) await app.cloneRepo(String(v.url).trim(), String(v.dest).trim());
    },
    async newRepository() {
      const v = await chrome.ask({
        title: 'New repository',
        icon: 'repoNew',
        confirm: 'Create repository',
        fields: [{ key: 'path', kind: 'folder', label: 'Folder', mono: true, validate: required('Choose a folder.') }],
      });
      if (v) await app.initRepo(String(v.path).trim());
    },
  };
}

let installed: CreateDialogs | null = null;

export function installCreateDialogs(dialogs: CreateDialogs): void {
  installed = dialogs;
}

export function createDialogs(app: AppState, chrome: ChromeState): CreateDialogs {
  return installed ?? plainCreateDialogs(app, chrome);
}
