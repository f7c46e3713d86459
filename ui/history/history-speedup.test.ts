import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, installFakeCore, type FakeCore } from '../testing/fake-core';
import type { CommitGraphProgress, CommitGraphState } from '../shell/repo-client';
import { RepoTab, type ToastKind } from '../shell/repo-tab.svelte';
import { HistorySpeedup, speedupOf } from './history-speedup.svelte';
import { SLOW_LOG_READ_KEY } from './speedup-rules';

let core: FakeCore;
let graph: CommitGraphState;
let toasts: { kind: ToastKind; title: string; message?: string }[];
// Each test opens a repository of its own: a dismissal lasts as long as the module.
let nextRepo = 1;

beforeEach(() => {
  localStorage.clear();
  toasts = [];
  graph = { exists: false, writing: false };
  core = installFakeCore({
    open_repo: ({ path }) => ({ path, name: 'repo', head: 'main' }),
    get_log: () => [],
    get_branches: () => [],
    get_status: () => [],
    repo_operation: () => null,
    chats_load: () => null,
    commit_graph_state: () => graph,
  });
});

afterEach(() => {
  core.remove();
  vi.useRealTimers();
});

async function openTab(): Promise<RepoTab> {
  const tab = new RepoTab((kind, title, message) => toasts.push(message === undefined ? { kind, title } : { kind, title, message }));
  expect(await tab.open(`/work/repo-${nextRepo++}`)).toBe(true);
  return tab;
}

/** A tab whose History was offered the write after a slow read. */
async function offered(): Promise<{ tab: RepoTab; speedup: HistorySpeedup }> {
  const tab = await openTab();
  const speedup = speedupOf(tab);
  await speedup.noteLogRead({ path: tab.repo!.path, ms: 1200, commits: 2000 });
  expect(speedup.shown).toBe(true);
  return { tab, speedup };
}

const calls = (cmd: string) => core.calls.filter((c) => c.cmd === cmd).length;

describe('the offer', () => {
  it('comes with the log read the tab timed', async () => {
    const tab = await openTab();
    expect(tab.logRead).toEqual({ path: tab.repo!.path, ms: expect.any(Number), commits: expect.any(Number) });
  });

  it.each<[string, number, CommitGraphState | 'unknown', boolean, number]>([
    ['a quick read asks nothing', 300, { exists: false, writing: false }, false, 0],
    ['a slow read without a commit-graph', 301, { exists: false, writing: false }, true, 1],
    ['a slow read with one', 1200, { exists: true, writing: false }, false, 1],
    ['a slow read while another tab writes one', 1200, { exists: false, writing: true }, false, 1],
    ['a core without the command', 1200, 'unknown', false, 1],
  ])('%s', async (_name, ms, state, shown, asked) => {
    if (state === 'unknown') delete core.handlers.commit_graph_state;
    else graph = state;
    const tab = await openTab();
    const speedup = speedupOf(tab);
    await speedup.noteLogRead({ path: tab.repo!.path, ms, commits: 2000 });
    expect(speedup.shown).toBe(shown);
    expect(calls('commit_graph_state')).toBe(asked);
  });

  it('follows the line stored in local storage, and looks at each read once', async () => {
    localStorage.setItem(SLOW_LOG_READ_KEY, '0');
    const tab = await openTab();
    const speedup = speedupOf(tab);
    await speedup.noteLogRead(tab.logRead);
    await speedup.noteLogRead(tab.logRead);
    expect(speedup.shown).toBe(true);
    expect(calls('commit_graph_state')).toBe(1);
  });

  it('stays dismissed for the repository, in every tab', async () => {
    const { tab, speedup } = await offered();
    speedup.dismiss();
    expect(speedup.shown).toBe(false);
    const other = new HistorySpeedup(tab);
    await other.noteLogRead({ path: tab.repo!.path, ms: 5000, commits: 2000 });
    expect(other.shown).toBe(false);
  });
});

describe('the write', () => {
  it('shows progress every 250 ms, then reads the history again and the offer goes', async () => {
    vi.useFakeTimers();
    const write = deferred<null>();
    let progress: CommitGraphProgress | null = null;
    core.handlers.write_commit_graph = () => write.promise;
    core.handlers.commit_graph_progress = () => progress;
    const { speedup } = await offered();
    const logsBefore = calls('get_log');

    const started = speedup.start();
    expect(speedup.running).toBe(true);
    await vi.advanceTimersByTimeAsync(249);
    expect(calls('commit_graph_progress')).toBe(0);
    progress = { phase: 'Computing commit changed paths Bloom filters', percent: 45 };
    await vi.advanceTimersByTimeAsync(1);
    expect(speedup.progress).toEqual(progress);
    await vi.advanceTimersByTimeAsync(500);
    expect(calls('commit_graph_progress')).toBe(3);

    write.resolve(null);
    await started;
    expect(speedup.running).toBe(false);
    expect(speedup.shown).toBe(false);
    expect(calls('get_log')).toBe(logsBefore + 1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(calls('commit_graph_progress')).toBe(3);
    expect(toasts).toEqual([]);
  });

  it('says why it failed and keeps the offer', async () => {
    core.handlers.write_commit_graph = () => {
      throw 'Another Git program is working in this repository. Try again when it has finished.';
    };
    const { speedup } = await offered();
    await speedup.start();
    expect(speedup.shown).toBe(true);
    expect(toasts).toEqual([
      {
        kind: 'error',
        title: "Couldn't speed up the history",
        message: 'Another Git program is working in this repository. Try again when it has finished.',
      },
    ]);
  });

  it('ends quietly when cancelled, and the offer stays', async () => {
    const write = deferred<null>();
    core.handlers.write_commit_graph = () => write.promise;
    core.handlers.cancel_commit_graph = () => {
      write.reject('Speeding up the history was cancelled.');
      return null;
    };
    const { speedup } = await offered();
    const started = speedup.start();
    await speedup.cancel();
    await started;
    expect(speedup.running).toBe(false);
    expect(speedup.shown).toBe(true);
    expect(toasts).toEqual([]);
  });

  it('does not start while another operation of the tab runs', async () => {
    const { tab, speedup } = await offered();
    tab.remoteOp = 'fetch';
    expect(speedup.blocker).toBe('Wait for the fetch to finish.');
    await speedup.start();
    expect(calls('write_commit_graph')).toBe(0);
    tab.remoteOp = null;
    expect(speedup.blocker).toBeNull();
  });
});
