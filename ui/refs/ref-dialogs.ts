import type { AppState } from '../shell/app-state.svelte';
import type { ChromeState } from '../shell/chrome-state.svelte';
import type { CreateDialogs } from '../shell/create-dialogs';
import type { FieldValue } from '../shell/form-rules';
import type { BranchInfo } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';
import { cloneDestination, cloneNameError, joinDestination, pathError, refNameError } from './name-rules';

/** A start point or tag target: what the core gets, and the words the dialog shows. */
export interface RefPoint {
  ref: string;
  label: string;
}

export const commitPoint = (commit: { hash: string; shortHash: string }): RefPoint => ({
  ref: commit.hash,
  label: `commit ${commit.shortHash}`,
});
export const tagPoint = (name: string): RefPoint => ({ ref: name, label: `tag ${name}` });
export const branchPoint = (name: string): RefPoint => ({ ref: name, label: name });

export interface RefDialogs extends Omit<CreateDialogs, 'newFile' | 'newFolder'> {
  newBranch(tab: RepoTab, start?: RefPoint | null, name?: string): Promise<void>;
  newTag(tab: RepoTab, target?: RefPoint | null): Promise<void>;
  renameBranch(tab: RepoTab, branch: BranchInfo): Promise<void>;
  deleteBranch(tab: RepoTab, branch: BranchInfo): Promise<void>;
  deleteTag(tab: RepoTab, name: string): Promise<void>;
  mergeIntoCurrent(tab: RepoTab, name: string): Promise<void>;
}

const text = (value: FieldValue) => String(value);

export function refDialogs(app: AppState, chrome: ChromeState): RefDialogs {
  const localNamed = (tab: RepoTab, name: string) => tab.branches.some((b) => b.kind === 'local' && b.name === name);

  return {
    async newBranch(tab, start = null, name = '') {
      const from = start?.label ?? tab.headBranch?.name ?? 'the current commit';
      const v = await chrome.ask({
        title: 'New branch',
        description: `Starts at ${from}.`,
        icon: 'branch',
        confirm: 'Create branch',
        fields: [
          {
            key: 'name',
            label: 'Branch name',
            placeholder: 'feature/my-idea',
            mono: true,
            value: name,
            validate: (value) =>
              refNameError(text(value), 'Branch') ??
              (localNamed(tab, text(value).trim()) ? 'A branch with this name already exists.' : null),
          },
          { key: 'checkout', kind: 'checkbox', label: 'Switch to the new branch', value: true },
        ],
      });
      if (v) await tab.createBranch(text(v.name).trim(), start?.ref ?? null, v.checkout === true);
    },

    async renameBranch(tab, branch) {
      const v = await chrome.ask({
        title: 'Rename branch',
        icon: 'branch',
        confirm: 'Rename',
        fields: [
          {
            key: 'name',
            label: 'New name',
            mono: true,
            value: branch.name,
            validate: (value) => {
              const name = text(value).trim();
              return (
                refNameError(name, 'Branch') ??
                (name !== branch.name && localNamed(tab, name) ? 'A branch with this name already exists.' : null)
              );
            },
          },
        ],
      });
      const name = v ? text(v.name).trim() : '';
      if (name !== '' && name !== branch.name) await tab.renameBranch(branch.name, name);
    },

    async deleteBranch(tab, branch) {
      if (branch.kind === 'remote') {
        const ok = await chrome.confirm(
          `Delete ${branch.name} on the remote? Other people will lose access to this branch.`,
          'Delete remote branch',
          'Delete',
        );
        if (ok) await tab.deleteRemoteBranch(branch.name);
        return;
      }
      const v = await chrome.ask({
        title: `Delete ${branch.name}?`,
        description: "Commits that aren't on any other branch will become hard to find.",
        icon: 'trash',
        danger: true,
        confirm: 'Delete branch',
        fields: [{ key: 'force', kind: 'checkbox', label: "Delete even if it isn't merged", value: false }],
      });
      if (v) await tab.deleteBranch(branch.name, v.force === true);
    },

    async mergeIntoCurrent(tab, name) {
      const current = tab.headBranch?.name ?? 'the current branch';
      if (await chrome.confirm(`Merge ${name} into ${current}?`, 'Merge', 'Merge')) await tab.merge(name);
    },

    async newTag(tab, target = null) {
      const v = await chrome.ask({
        title: 'New tag',
        description: `Tags ${target?.label ?? 'the current commit'}.`,
        icon: 'tag',
        confirm: 'Create tag',
        fields: [
          {
            key: 'name',
            label: 'Tag name',
            placeholder: 'v1.0.0',
            mono: true,
            validate: (value) =>
              refNameError(text(value), 'Tag') ??
              (tab.branches.some((b) => b.kind === 'tag' && b.name === text(value).trim())
                ? 'A tag with this name already exists.'
                : null),
          },
          { key: 'message', kind: 'textarea', label: 'Message (optional)', placeholder: 'Release notes, or leave empty' },
        ],
      });
      if (!v) return;
      const message = text(v.message).trim();
      await tab.createTag(text(v.name).trim(), target?.ref ?? null, message === '' ? null : message);
    },

    async deleteTag(tab, name) {
      if (await chrome.confirm(`Delete tag ${name}? This only removes it locally.`, 'Delete tag', 'Delete')) {
        await tab.deleteTag(name);
      }
    },

    async stash(tab) {
      if (tab.status.length === 0) {
        tab.toast('info', 'Nothing to stash', 'Your working tree is clean.');
        return;
      }
      const v = await chrome.ask({
        title: 'Stash changes',
        description: 'Put your uncommitted changes aside and get a clean working tree.',
        icon: 'stash',
        confirm: 'Stash',
        fields: [
          { key: 'message', label: 'Description (optional)', placeholder: 'WIP: new sidebar' },
          { key: 'untracked', kind: 'checkbox', label: 'Include new (untracked) files', value: true },
        ],
      });
      if (v) await tab.stash(text(v.message), v.untracked === true);
    },

    async clone() {
      const v = await chrome.ask({
        title: 'Clone repository',
        description: 'Copy a repository from GitHub, GitLab or any Git server.',
        icon: 'clone',
        confirm: 'Clone',
        fields: [
          {
            key: 'url',
            label: 'Repository URL',
            placeholder: 'https://github.com/owner/project.git',
            mono: true,
            validate: (x) => (text(x).trim() === '' ? 'Paste the URL of the repository.' : null),
          },
          {
            key: 'parent',
            kind: 'folder',
            label: 'Clone into',
            placeholder: 'Choose a folder\u2026',
            validate: (x) => (text(x).trim() === '' ? 'Choose where to put it.' : null),
          },
          {
            key: 'name',
            label: 'Folder name',
            placeholder: 'Defaults to the repository name',
            mono: true,
            validate: (x, values) => cloneNameError(text(x), text(values.url ?? '')),
          },
        ],
      });
      if (!v) return;
      const url = text(v.url).trim();
      await app.cloneRepo(url, cloneDestination(text(v.parent).trim(), text(v.name), url));
    },

    async newRepository() {
      const v = await chrome.ask({
        title: 'New repository',
        description: 'Create an empty Git repository in a new or existing folder.',
        icon: 'repoNew',
        confirm: 'Create repository',
        fields: [
          {
            key: 'parent',
            kind: 'folder',
            label: 'Location',
            placeholder: 'Choose a folder\u2026',
            validate: (x) => (text(x).trim() === '' ? 'Choose a location.' : null),
          },
          { key: 'name', label: 'Name', placeholder: 'my-project', mono: true, validate: (x) => pathError(text(x)) },
        ],
      });
      if (v) await app.initRepo(joinDestination(text(v.parent).trim(), text(v.name).trim()));
    },
  };
}
