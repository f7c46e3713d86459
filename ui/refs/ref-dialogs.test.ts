// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import type { AppState } from '../shell/app-state.svelte';
import type { ChromeState } from '../shell/chrome-state.svelte';
import { fieldError, initialValues, type FormSpec, type FormValues } from '../shell/form-rules';
import type { BranchInfo } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';
import { commitPoint, refDialogs } from './ref-dialogs';

function branch(name: string, kind: BranchInfo['kind'] = 'local', isHead = false): BranchInfo {
  return { name, kind, isHead, upstream: null, ahead: 0, behind: 0, updated: 0 };
}

/** A chrome whose form answers with `answer` applied to the form's starting values. */
function fakeChrome(answer: (spec: FormSpec, values: FormValues) => FormValues | null) {
  const asked: FormSpec[] = [];
  const chrome = {
    ask: vi.fn(async (spec: FormSpec) => {
      asked.push(spec);
      return answer(spec, initialValues(spec));
    }),
    confirm: vi.fn(async () => true),
  };
  return { chrome: chrome as unknown as ChromeState, asked };
}

function fakeTab(branches: BranchInfo[], status: unknown[] = []) {
  return {
    branches,
    status,
    headBranch: branches.find((b) => b.isHead) ?? null,
    toast: vi.fn(),
    createBranch: vi.fn(async () => true),
    renameBranch: vi.fn(async () => true),
    createTag: vi.fn(async () => true),
    stash: vi.fn(async () => true),
  };
}

const errorOf = (spec: FormSpec, key: string, values: FormValues) => fieldError(spec.fields.find((f) => f.key === key)!, values);

describe('ref dialogs', () => {
  const branches = [branch('main', 'local', true), branch('dev'), branch('v1', 'tag')];

  it('creates a branch at a commit, refusing an existing local name', async () => {
    const { chrome, asked } = fakeChrome((_s, v) => ({ ...v, name: ' topic ' }));
    const tab = fakeTab(branches);
    await refDialogs({} as AppState, chrome).newBranch(tab as unknown as RepoTab, commitPoint({ hash: 'abc123', shortHash: 'abc' }));
    expect(asked[0].description).toBe('Starts at commit abc.');
    expect(errorOf(asked[0], 'name', { name: 'dev' })).toBe('A branch with this name already exists.');
    expect(errorOf(asked[0], 'name', { name: 'a:b' })).toBe("These characters aren't allowed: ~ ^ : ? * [ \\");
    expect(tab.createBranch).toHaveBeenCalledWith('topic', 'abc123', true);
  });

  it('renames to the same name without calling the core', async () => {
    const { chrome, asked } = fakeChrome((_s, v) => v);
    const tab = fakeTab(branches);
    await refDialogs({} as AppState, chrome).renameBranch(tab as unknown as RepoTab, branches[1]);
    expect(errorOf(asked[0], 'name', { name: 'dev' })).toBeNull();
    expect(errorOf(asked[0], 'name', { name: 'main' })).toBe('A branch with this name already exists.');
    expect(tab.renameBranch).not.toHaveBeenCalled();
  });

  it('allows a tag named like a branch, not like a tag, and drops an empty message', async () => {
    const { chrome, asked } = fakeChrome((_s, v) => ({ ...v, name: 'dev', message: '  ' }));
    const tab = fakeTab(branches);
    await refDialogs({} as AppState, chrome).newTag(tab as unknown as RepoTab);
    expect(asked[0].description).toBe('Tags the current commit.');
    expect(errorOf(asked[0], 'name', { name: 'v1' })).toBe('A tag with this name already exists.');
    expect(tab.createTag).toHaveBeenCalledWith('dev', null, null);
  });

  it('shows "Nothing to stash" instead of a dialog on a clean tree', async () => {
    const { chrome } = fakeChrome((_s, v) => v);
    const tab = fakeTab(branches, []);
    await refDialogs({} as AppState, chrome).stash(tab as unknown as RepoTab);
    expect(chrome.ask).not.toHaveBeenCalled();
    expect(tab.toast).toHaveBeenCalledWith('info', 'Nothing to stash', 'Your working tree is clean.');
  });

  it('clones into the derived folder with the parent separator', async () => {
    const { chrome, asked } = fakeChrome((_s, v) => ({ ...v, url: ' https://e.com/team/project.git/ ', parent: 'C:\\work\\' }));
    const app = { cloneRepo: vi.fn(async () => true) };
    await refDialogs(app as unknown as AppState, chrome).clone();
    expect(app.cloneRepo).toHaveBeenCalledWith('https://e.com/team/project.git/', 'C:\\work\\project');
    expect(errorOf(asked[0], 'name', { url: '/srv/x/..', name: '' })).toBe('Paths must stay inside the repository.');
  });

  it('creates a repository at parent and name', async () => {
    const { chrome } = fakeChrome((_s, v) => ({ ...v, parent: '/home/me', name: ' fresh ' }));
    const app = { initRepo: vi.fn(async () => true) };
    await refDialogs(app as unknown as AppState, chrome).newRepository();
    expect(app.initRepo).toHaveBeenCalledWith('/home/me/fresh');
  });
});
