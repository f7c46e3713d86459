import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, installFakeCore, type FakeCore } from '../testing/fake-core';
import type { BranchInfo, CommitInfo, StatusEntry } from './records';
import { RepoTab, type ToastKind } from './repo-tab.svelte';
import { STORED_KEYS } from './stored';

const PATH = '/work/repo';

function commit(hash: string, refs: string[] = []): CommitInfo {
  return { hash, shortHash: hash.slice(0, 7), parents: [], author: 'A', email: 'a@x', timestamp: 1, subject: `s ${hash}`, refs };
}

function branch(name: string, extra: Partial<BranchInfo> = {}): BranchInfo {
  return { name, kind: 'local', isHead: false, upstream: null, ahead: 0, behind: 0, updated: 0, ...extra };
}

function entry(path: string, staged: boolean, status: StatusEntry['status'] = 'modified'): StatusEntry {
  return { path, oldPath: null, status, staged };
}

interface World {
  commits: CommitInfo[];
  branches: BranchInfo[];
  status: StatusEntry[];
  operation: string | null;
}

let core: FakeCore;
let world: World;
let toasts: { kind: ToastKind; title: string; message?: string }[];

function newTab(): RepoTab {
  return new RepoTab((kind, title, message) => toasts.push(message === undefined ? { kind, title } : { kind, title, message }));
}

beforeEach(() => {
  localStorage.clear();
  toasts = [];
  world = {
    commits: [commit('c2'.padEnd(40, '2'), ['HEAD -> main']), commit('c1'.padEnd(40, '1'))],
    branches: [branch('main', { isHead: true, upstream: 'origin/main' })],
    status: [],
    operation: null,
  };
  core = installFakeCore({
    open_repo: ({ path }) => ({ path, name: 'repo', head: 'main' }),
    get_log: () => world.commits,
    get_branches: () => world.branches,
    get_status: () => world.status,
    repo_operation: () => world.operation,
    chats_load: () => null,
  });
});

afterEach(() => {
  core.remove();
  vi.useRealTimers();
});

async function openTab(): Promise<RepoTab> {
  const tab = newTab();
  expect(await tab.open(PATH)).toBe(true);
  return tab;
}

describe('refresh', () => {
  it('reads log, branches, status and operation together and selects the newest commit on open', async () => {
    world.status = [entry('a.txt', true), entry('a.txt', false), entry('b.txt', false, 'untracked')];
    world.operation = 'merge';
    const tab = await openTab();
    expect(tab.commits).toHaveLength(2);
    expect(tab.selectedHash).toBe(world.commits[0].hash);
    expect(tab.headBranch?.name).toBe('main');
    expect(tab.headCommit?.hash).toBe(world.commits[0].hash);
    expect(tab.staged.map((e) => e.path)).toEqual(['a.txt']);
    expect(tab.unstaged.map((e) => e.path)).toEqual(['a.txt', 'b.txt']);
    expect(tab.operation).toBe('merge');
    expect(tab.title).toBe('repo');
    const reads = core.calls.filter((c) => c.cmd !== 'open_repo' && c.cmd !== 'chats_load').map((c) => c.cmd);
    expect(reads.sort()).toEqual(['get_branches', 'get_log', 'get_status', 'repo_operation']);
    expect(core.calls.find((c) => c.cmd === 'get_log')?.args).toEqual({ path: PATH, limit: 2000 });
  });

  it.each([
    ['the current branch changed', [branch('dev', { isHead: true }), branch('main')], 'dev', false],
    ['no branch is current (detached)', [branch('dev'), branch('main')], null, true],
    ['the branch list is empty (no commits yet)', [], 'main', false],
  ])('takes the head from the branch list when %s', async (_name, branches, head, detached) => {
    const tab = await openTab();
    world.branches = branches;
    if (branches.length === 0) world.commits = [];
    await tab.refresh();
    expect(tab.repo?.head).toBe(head);
    expect(tab.detached).toBe(detached);
  });

  it('finds HEAD past a newer commit on a branch named HEADER', async () => {
    world.commits = [commit('c3'.padEnd(40, '3'), ['HEADER']), ...world.commits];
    const tab = await openTab();
    expect(tab.headCommit?.hash).toBe(world.commits[1].hash);
  });

  it('drops results that arrive after the tab changed repository', async () => {
    const tab = await openTab();
    const slowLog = deferred<CommitInfo[]>();
    core.handlers.get_log = () => slowLog.promise;
    const pending = tab.refresh();
    tab.repo = { path: '/elsewhere', name: 'elsewhere', head: 'main' };
    world.branches = [branch('other', { isHead: true })];
    slowLog.resolve([commit('new'.padEnd(40, '0'))]);
    await pending;
    expect(tab.commits).toHaveLength(2);
    expect(tab.branches[0].name).toBe('main');
    expect(tab.repo.head).toBe('main');
  });

  it('keeps the old picture and shows "Refresh failed" when a read fails, but not for the operation read', async () => {
    const tab = await openTab();
    core.handlers.repo_operation = () => {
      throw 'fatal: not a git repository';
    };
    world.operation = 'merge';
    await tab.refresh();
    expect(tab.operation).toBeNull();
    expect(toasts).toEqual([]);

    core.handlers.get_status = () => {
      throw 'fatal: index file corrupt';
    };
    world.commits = [];
    await tab.refresh();
    expect(tab.commits).toHaveLength(2);
    expect(toasts).toEqual([{ kind: 'error', title: 'Refresh failed', message: 'fatal: index file corrupt' }]);
  });

  it('selects the changed file again by path, preferring the same staged side', async () => {
    world.status = [entry('a.txt', true), entry('a.txt', false)];
    const tab = await openTab();
    tab.selectedChange = tab.status[1];
    await tab.refresh();
    expect(tab.selectedChange).toEqual(entry('a.txt', false));
    world.status = [entry('a.txt', true)];
    await tab.refresh();
    expect(tab.selectedChange).toEqual(entry('a.txt', true));
    world.status = [];
    await tab.refresh();
    expect(tab.selectedChange).toBeNull();
  });
});

describe('mutate', () => {
  it('does nothing without a repository', async () => {
    const tab = newTab();
    expect(await tab.stashPop()).toBe(false);
    expect(core.calls).toEqual([]);
  });

  it.each([
    ['a success with a title', () => null, true, [{ kind: 'success', title: 'Stash applied' }]],
    [
      'a failure with a string',
      () => {
        throw 'No stash entries found.';
      },
      false,
      [{ kind: 'error', title: "Couldn't apply the stash", message: 'No stash entries found.' }],
    ],
    [
      'a failure with a message object',
      () => {
        throw { message: 'Disk full' };
      },
      false,
      [{ kind: 'error', title: "Couldn't apply the stash", message: 'Disk full' }],
    ],
  ])('shows its toast for %s and refreshes either way', async (_name, handler, ok, expected) => {
    const tab = await openTab();
    core.calls = [];
    core.handlers.stash_pop = handler;
    expect(await tab.stashPop()).toBe(ok);
    expect(toasts).toEqual(expected);
    expect(core.calls.map((c) => c.cmd)).toContain('get_log');
  });

  it('shows no toast on success when no title is given', async () => {
    const tab = await openTab();
    core.handlers.stage_files = () => null;
    expect(await tab.stage([entry('a.txt', false)])).toBe(true);
    expect(core.calls.find((c) => c.cmd === 'stage_files')?.args).toEqual({ path: PATH, files: ['a.txt'] });
    expect(toasts).toEqual([]);
  });

  it('commits, clears the draft and selects the new commit; a failure only toasts', async () => {
    const tab = await openTab();
    tab.draftMessage = 'Fix it';
    core.handlers.commit = () => {
      world.commits = [commit('c3'.padEnd(40, '3'), ['HEAD -> main']), ...world.commits];
      return 'c333333';
    };
    expect(await tab.commit('Fix it\n\nbody')).toBe(true);
    expect(toasts).toEqual([{ kind: 'success', title: 'Committed', message: 'c333333 · Fix it' }]);
    expect(tab.draftMessage).toBe('');
    expect(tab.selectedHash).toBe(world.commits[0].hash);

    core.handlers.commit = () => {
      throw 'nothing to commit';
    };
    core.calls = [];
    expect(await tab.commit('again', true)).toBe(false);
    expect(toasts[1]).toEqual({ kind: 'error', title: 'Commit failed', message: 'nothing to commit' });
    expect(core.calls.map((c) => c.cmd)).toEqual(['commit']);
  });

  it('switches branch at once and puts the old picture back when Git refuses', async () => {
    world.branches = [branch('dev'), branch('main', { isHead: true })];
    const tab = await openTab();
    const answer = deferred<null>();
    core.handlers.checkout_branch = () => answer.promise;
    const pending = tab.checkout(tab.branches[0]);
    expect(tab.pendingCheckout).toBe('dev');
    expect(tab.repo?.head).toBe('dev');
    expect(tab.headBranch?.name).toBe('dev');
    answer.reject('error: Your local changes would be overwritten by checkout');
    expect(await pending).toBe(false);
    expect(tab.pendingCheckout).toBeNull();
    expect(tab.repo?.head).toBe('main');
    expect(toasts[0].title).toBe("Couldn't switch branch");
  });
});

describe('history operations', () => {
  it.each([
    ['mergeInto', 'merge_into', 'Merge needs your help', 'Some files conflict. Resolve them in Changes, then press Continue.'],
    ['rebaseOnto', 'rebase_onto', 'Rebase paused', 'Resolve the conflicts in Changes, then press Continue.'],
  ] as const)('%s hands conflicts over to Changes and refreshes', async (operation, command, title, message) => {
    world.branches = [branch('main', { isHead: true }), branch('feature')];
    const tab = await openTab();
    core.handlers[command] = () => 'conflicts';
    const reads = core.calls.filter((c) => c.cmd === 'get_log').length;
    expect(await tab[operation]('feature', 'main')).toBe(true);
    expect(toasts).toEqual([{ kind: 'info', title, message }]);
    expect(tab.view).toBe('changes');
    expect(core.calls.filter((c) => c.cmd === 'get_log').length).toBe(reads + 1);
  });

  it('selects a commit it checks out even when Git refuses, and goes back to the branch it left', async () => {
    world.branches = [branch('dev'), branch('main', { isHead: true })];
    const tab = await openTab();
    const older = tab.commits[1];
    core.handlers.checkout_commit = () => {
      throw 'error: Your local changes would be overwritten by checkout';
    };
    expect(await tab.checkoutCommit(older)).toBe(false);
    expect(tab.selectedHash).toBe(older.hash);
    expect(toasts.at(-1)?.title).toBe("Couldn't check out this commit");

    // The branch it was on is remembered, and is where "Back" goes once HEAD is detached.
    expect(tab.previousBranch).toBe('main');
    core.handlers.checkout_commit = () => {
      world.branches = [branch('dev'), branch('main')];
      return null;
    };
    expect(await tab.checkoutCommit(older)).toBe(true);
    expect(tab.headBranch).toBeNull();
    core.handlers.checkout_branch = () => {
      world.branches = [branch('dev'), branch('main', { isHead: true })];
      return null;
    };
    expect(await tab.backToBranch()).toBe(true);
    expect(core.calls.filter((c) => c.cmd === 'checkout_branch').map((c) => c.args.name)).toEqual(['main']);
    expect(tab.selectedHash).toBe(tab.headCommit?.hash);
  });
});

describe('drafts', () => {
  it('keeps a draft per repository, removes a blank one and restores it on reopening', async () => {
    const tab = await openTab();
    tab.draftMessage = '  Work in progress';
    expect(JSON.parse(localStorage.getItem(STORED_KEYS.commitDrafts)!)).toEqual({ [PATH]: '  Work in progress' });
    const again = await openTab();
    expect(again.draftMessage).toBe('  Work in progress');
    again.draftMessage = '   ';
    expect(JSON.parse(localStorage.getItem(STORED_KEYS.commitDrafts)!)).toEqual({});
  });

  it('reads a broken drafts record as empty', async () => {
    localStorage.setItem(STORED_KEYS.commitDrafts, '{not json');
    const tab = await openTab();
    expect(tab.draftMessage).toBe('');
  });
});

describe('background fetch', () => {
  it.each([
    ['one new commit', 1, '1 new commit to pull'],
    ['two new commits', 2, '2 new commits to pull'],
  ])('announces %s to pull', async (_name, growth, title) => {
    world.branches = [branch('main', { isHead: true, upstream: 'origin/main', behind: 1 })];
    const tab = await openTab();
    core.handlers.fetch = () => {
      world.branches = [branch('main', { isHead: true, upstream: 'origin/main', behind: 1 + growth })];
      return null;
    };
    await tab.backgroundFetch();
    expect(toasts).toEqual([{ kind: 'info', title, message: 'origin/main has changes for main.' }]);
    expect(tab.lastFetched).not.toBeNull();
  });

  it('stays quiet when nothing new arrived, and names "The remote" without an upstream', async () => {
    world.branches = [branch('main', { isHead: true })];
    const tab = await openTab();
    core.handlers.fetch = () => null;
    await tab.backgroundFetch();
    expect(toasts).toEqual([]);
    core.handlers.fetch = () => {
      world.branches = [branch('main', { isHead: true, behind: 3 })];
      return null;
    };
    await tab.backgroundFetch();
    expect(toasts[0].message).toBe('The remote has changes for main.');
  });

  it('records a sign-in failure without opening the panel or showing a toast', async () => {
    const tab = await openTab();
    core.handlers.fetch = () => {
      throw { kind: 'auth', message: 'Authentication failed', url: null, host: 'h', remote: 'origin', transport: 'https' };
    };
    await tab.backgroundFetch();
    expect(tab.remoteIssue?.op).toBe('fetch');
    expect(tab.remoteIssue?.error.kind).toBe('auth');
    expect(tab.remoteIssueOpen).toBe(false);
    expect(toasts).toEqual([]);
  });

  it('skips while an operation is in progress', async () => {
    world.operation = 'rebase';
    const tab = await openTab();
    core.handlers.fetch = vi.fn(() => null);
    await tab.backgroundFetch();
    expect(core.handlers.fetch).not.toHaveBeenCalled();
  });
});

describe('remote operations', () => {
  it('a push failing with kind other shows "Push failed" and records the issue without opening the panel', async () => {
    const tab = await openTab();
    core.handlers.push = () => {
      throw 'Could not resolve host';
    };
    expect(await tab.remote('push')).toBe(false);
    expect(toasts).toEqual([{ kind: 'error', title: 'Push failed', message: 'Could not resolve host' }]);
    expect(tab.remoteIssue?.error).toEqual({
      kind: 'other',
      message: 'Could not resolve host',
      url: null,
      host: null,
      remote: null,
      transport: null,
    });
    expect(tab.remoteIssueOpen).toBe(false);
    expect(tab.remoteOp).toBeNull();
  });

  it('a fetch failing with kind auth opens the panel and shows no toast', async () => {
    const tab = await openTab();
    core.handlers.fetch = () => {
      throw { kind: 'auth', message: 'denied', url: null, host: null, remote: null, transport: null };
    };
    await tab.remote('fetch');
    expect(tab.remoteIssueOpen).toBe(true);
    expect(toasts).toEqual([]);
  });

  it('ignores a fetch pressed while a pull runs, marks a slow one and clears an issue on success', async () => {
    vi.useFakeTimers();
    const tab = await openTab();
    tab.remoteIssue = { op: 'pull', error: { kind: 'behind', message: 'x', url: null, host: null, remote: null, transport: null }, at: 0 };
    const answer = deferred<null>();
    core.handlers.pull = () => answer.promise;
    core.handlers.fetch = vi.fn(() => null);
    const pulling = tab.remote('pull');
    expect(tab.remoteOp).toBe('pull');
    expect(await tab.remote('fetch')).toBe(false);
    expect(core.handlers.fetch).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(8000);
    expect(tab.remoteSlow).toBe(true);
    answer.resolve(null);
    expect(await pulling).toBe(true);
    expect(tab.remoteSlow).toBe(false);
    expect(tab.remoteIssue).toBeNull();
    expect(toasts).toEqual([{ kind: 'success', title: 'Pulled', message: 'main' }]);
  });
});
