import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { messageFromPatch } from '../changes/changes-view';
import { findHeadCommit } from '../shell/head-ref';
import type { BranchInfo, CommitInfo, StatusEntry } from '../shell/records';
import { demoInvoke, demoPickFolder, demoRepo, resetDemo } from './demo-backend';
import { DEMO_PATH } from './demo-repo';

const path = DEMO_PATH;

beforeEach(() => {
  resetDemo();
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

/** Runs a command and says how long the simulation took to answer. */
async function timed<T>(cmd: string, args: Record<string, unknown> = {}): Promise<{ value: T; ms: number }> {
  const start = Date.now();
  const pending = demoInvoke(cmd, args);
  pending.catch(() => {});
  await vi.runAllTimersAsync();
  return { value: (await pending) as T, ms: Date.now() - start };
}

describe('demonstration backend', () => {
  it.each([
    ['get_log', { path, limit: 2000 }, 220],
    ['get_status', { path }, 90],
    ['checkout_branch', { path, name: 'develop', remote: false }, 340],
    ['merge_into', { path, source: 'feature/login-flow', target: 'main' }, 390],
    ['fetch', { path }, 790],
    ['clone_repo', { url: 'https://example.com/x.git', dest: '/home/demo/x' }, 990],
    ['ai_complete', { system: 'You write short commit messages' }, 1190],
  ])('answers %s after its delay', async (cmd, args, ms) => {
    expect((await timed(cmd, args)).ms).toBe(ms);
  });

  it('refuses what it does not simulate with "Unknown command: "', async () => {
    const pending = demoInvoke('no_such_command', {});
    const check = expect(pending).rejects.toBe('Unknown command: no_such_command');
    await vi.runAllTimersAsync();
    await check;
  });

  it('keeps a sample repository of 67 commits with merges, and fifteen branches and tags', async () => {
    const { value: commits } = await timed<CommitInfo[]>('get_log', { path, limit: 2000 });
    const { value: refs } = await timed<BranchInfo[]>('get_branches', { path });
    expect(commits).toHaveLength(67);
    expect(commits.some((c) => c.parents.length === 2)).toBe(true);
    expect(new Set(commits.map((c) => c.author)).size).toBe(4);
    expect(commits.some((c) => c.refs.includes('HEAD -> main'))).toBe(true);
    expect(refs).toHaveLength(15);
    expect(refs.map((r) => r.kind)).toEqual([...Array(6).fill('local'), ...Array(4).fill('remote'), ...Array(5).fill('tag')]);
    // Commits come newest first, never a parent before its child.
    const at = new Map(commits.map((c, i) => [c.hash, i]));
    for (const [i, c] of commits.entries()) for (const p of c.parents) expect(at.get(p)!).toBeGreaterThan(i);
  });

  it('changes its model so the next read shows staging and committing', async () => {
    await timed('stage_files', { path, files: ['README.md', 'notes/todo.md'] });
    let { value: status } = await timed<StatusEntry[]>('get_status', { path });
    expect(status.filter((e) => e.staged).map((e) => e.path)).toEqual([
      'src/orbit/map.ts',
      'src/orbit/legend.ts',
      'README.md',
      'notes/todo.md',
    ]);
    const { value: hash } = await timed<string>('commit', { path, message: 'Demo commit', amend: false });
    ({ value: status } = await timed<StatusEntry[]>('get_status', { path }));
    expect(status.every((e) => !e.staged)).toBe(true);
    const { value: commits } = await timed<CommitInfo[]>('get_log', { path, limit: 1 });
    expect(commits[0].shortHash).toBe(hash);
    expect(commits[0].subject).toBe('Demo commit');
  });

  it('gives a commit patch whose header carries the whole message, body included', async () => {
    const { value: commits } = await timed<CommitInfo[]>('get_log', { path, limit: 2000 });
    const { value: patch } = await timed<string>('get_commit_patch', { path, hash: findHeadCommit(commits)!.hash });
    expect(messageFromPatch(patch)).toBe(
      "Show the current date in the toolbar\n\nThe toolbar names today's date beside the zoom control,\nin the reader's own locale.",
    );
    await timed('commit', { path, message: 'Amended\n\nWith a new body', amend: true });
    const { value: amended } = await timed<CommitInfo[]>('get_log', { path, limit: 2000 });
    const { value: again } = await timed<string>('get_commit_patch', { path, hash: findHeadCommit(amended)!.hash });
    expect(messageFromPatch(again)).toBe('Amended\n\nWith a new body');
  });

  it('fails the first push of an sso demonstration with a failure record', async () => {
    demoRepo()!.ssoOnNextPush = true;
    const pending = demoInvoke('push', { path });
    const check = expect(pending).rejects.toMatchObject({ kind: 'sso', remote: 'origin' });
    await vi.runAllTimersAsync();
    await check;
    expect((await timed('push', { path })).value).toBeNull();
  });

  it('answers the folder pickers with sample folders', () => {
    expect(demoPickFolder('Open a Git repository')).toBe(DEMO_PATH);
    expect(demoPickFolder('Clone into')).toBe('/home/demo/projects/new-project');
  });
});
