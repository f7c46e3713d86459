// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, installFakeCore, type FakeCore } from '../testing/fake-core';
import type { CommitInfo, StatusEntry } from '../shell/records';
import { CommitDetailsState, FILES_WAIT_MS, neighbours, PEOPLE_WAIT_MS, READ_AHEAD_REST_MS } from './commit-details.svelte';
import { CommitReads } from './commit-reads';

const PATH = '/work/repo';
const COMMIT: CommitInfo = {
  hash: 'c0ffee',
  shortHash: 'c0ffee',
  parents: ['p1'],
  author: 'A',
  email: 'a@x',
  timestamp: 1,
  subject: 'Subject',
  refs: [],
};
const file = (path: string, status: StatusEntry['status'] = 'modified'): StatusEntry => ({ path, oldPath: null, status, staged: false });
// The clock is a fake one: answers settle, and the waits pass, only when a test says so.
const settle = () => vi.advanceTimersByTimeAsync(0);
const peopleWait = () => vi.advanceTimersByTimeAsync(PEOPLE_WAIT_MS);

/** A panel with reads of its own, so that no test finds what another one read. */
const detailsOf = (commit: CommitInfo, near: string[] = [], reads = new CommitReads()) =>
  new CommitDetailsState(PATH, commit, false, near, reads);

let core: FakeCore;
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  core.remove();
  vi.useRealTimers();
});

describe('CommitDetailsState', () => {
  it('selects the first file when the list arrives and reads its diff', async () => {
    core = installFakeCore({
      get_commit_people: () => {
        throw 'no people';
      },
      get_commit_files: () => [file('a.txt'), file('b.txt')],
      get_commit_file_diff: (a) => `diff of ${a.file}`,
    });
    const details = detailsOf(COMMIT);
    details.load();
    await settle();
    expect(details.selected?.path).toBe('a.txt');
    expect(details.diff).toBe('diff of a.txt');
    expect(details.people).toBeNull();
  });

  it('shows the file list with the first diff, or without it once the diff is slow', async () => {
    const diff = deferred<string>();
    core = installFakeCore({ get_commit_people: () => null, get_commit_files: () => [file('a.txt')], get_commit_file_diff: () => diff.promise });
    const details = detailsOf(COMMIT);
    details.load();
    await settle();
    expect([details.filesLoaded, details.files]).toEqual([false, []]);
    diff.resolve('diff');
    await settle();
    expect([details.filesLoaded, details.files.length, details.diff]).toEqual([true, 1, 'diff']);

    const slow = deferred<string>();
    core.remove();
    core = installFakeCore({ get_commit_people: () => null, get_commit_files: () => [file('a.txt')], get_commit_file_diff: () => slow.promise });
    const waiting = detailsOf(COMMIT);
    waiting.load();
    await vi.advanceTimersByTimeAsync(FILES_WAIT_MS);
    expect([waiting.filesLoaded, waiting.files.length, waiting.diffLoading]).toEqual([true, 1, true]);
  });

  it('reads the people a moment after the first diff (or the empty file list), and not once disposed', async () => {
    const diff = deferred<string>();
    core = installFakeCore({
      get_commit_people: () => ({ author: 'A', authorEmail: 'a@x', authorTime: 1, committer: 'C', committerEmail: 'c@x', committerTime: 2 }),
      get_commit_files: () => [file('a.txt')],
      get_commit_file_diff: () => diff.promise,
    });
    const details = detailsOf(COMMIT);
    details.load();
    await settle();
    expect(core.calls.map((c) => c.cmd)).toEqual(['get_commit_files', 'get_commit_file_diff']);
    diff.resolve('diff');
    await settle();
    expect(core.calls.map((c) => c.cmd)).toEqual(['get_commit_files', 'get_commit_file_diff']);
    await peopleWait();
    expect(core.calls.map((c) => c.cmd)).toEqual(['get_commit_files', 'get_commit_file_diff', 'get_commit_people']);
    expect(details.people?.committer).toBe('C');
    core.remove();

    core = installFakeCore({ get_commit_files: () => [], get_commit_people: () => null });
    detailsOf(COMMIT).load();
    const passed = detailsOf(COMMIT);
    passed.load();
    await settle();
    passed.dispose();
    await peopleWait();
    expect(core.calls.map((c) => c.cmd)).toEqual(['get_commit_files', 'get_commit_files', 'get_commit_people']);
  });

  it('drops a diff that arrives after another file was chosen', async () => {
    const slow = deferred<string>();
    core = installFakeCore({ get_commit_file_diff: (a) => (a.file === 'a.txt' ? slow.promise : 'diff of b') });
    const details = detailsOf(COMMIT);
    details.select(file('a.txt'));
    details.select(file('b.txt'));
    await settle();
    slow.resolve('diff of a');
    await settle();
    expect(details.diff).toBe('diff of b');
  });

  it('reads both sides of a picture by blob name, and nothing after disposal', async () => {
    core = installFakeCore({ read_blob_base64: (a) => `blob ${a.spec}`, get_commit_files: () => [file('new.png', 'added')] });
    const details = detailsOf(COMMIT);
    details.select(file('logo.PNG'));
    expect(await details.before?.()).toBe('blob c0ffee^:logo.PNG');
    expect(await details.after?.()).toBe('blob c0ffee:logo.PNG');
    details.dispose();
    details.load();
    await settle();
    expect(details.files).toEqual([]);
  });

  it('hands a failed diff to the viewer as its error', async () => {
    core = installFakeCore({
      get_commit_file_diff: () => {
        throw 'fatal: bad object';
      },
    });
    const details = detailsOf(COMMIT);
    details.select(file('a.txt'));
    await settle();
    expect(details.diffError).toBe('fatal: bad object');
    expect(details.diffLoading).toBe(false);
  });

  it('reads the commits beside a resting selection ahead, so stepping to one shows it at once', async () => {
    core = installFakeCore({
      get_commit_people: () => null,
      get_commit_files: (a) => (a.hash === 'above' ? [file('logo.png')] : [file(`${a.hash}.txt`), file('other.txt')]),
      get_commit_file_diff: (a) => `diff of ${a.file}`,
    });
    const reads = new CommitReads();
    const shown = detailsOf(COMMIT, ['below', 'above'], reads);
    shown.load();
    await vi.advanceTimersByTimeAsync(READ_AHEAD_REST_MS - 1);
    expect(core.calls.filter((c) => c.args?.hash !== 'c0ffee')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await vi.runAllTimersAsync();
    // The one below first; a picture shown first needs no diff.
    expect(core.calls.filter((c) => c.cmd !== 'get_commit_people').map((c) => [c.cmd, c.args?.hash, c.args?.file])).toEqual([
      ['get_commit_files', 'c0ffee', undefined],
      ['get_commit_file_diff', 'c0ffee', 'c0ffee.txt'],
      ['get_commit_files', 'below', undefined],
      ['get_commit_file_diff', 'below', 'below.txt'],
      ['get_commit_files', 'above', undefined],
    ]);
    shown.dispose();

    const stepped = detailsOf({ ...COMMIT, hash: 'below' }, [], reads);
    stepped.load();
    // Without waiting for anything: the first drawing has the list and the diff.
    expect([stepped.filesLoaded, stepped.files.length, stepped.selected?.path, stepped.diff]).toEqual([true, 2, 'below.txt', 'diff of below.txt']);
    const pictured = detailsOf({ ...COMMIT, hash: 'above' }, [], reads);
    pictured.load();
    expect([pictured.filesLoaded, pictured.selected?.path]).toEqual([true, 'logo.png']);
  });

  it('reads nothing ahead for a selection that moves on before it rests', async () => {
    core = installFakeCore({ get_commit_people: () => null, get_commit_files: () => [file('a.txt')], get_commit_file_diff: () => 'diff' });
    const passing = detailsOf(COMMIT, ['below']);
    passing.load();
    await vi.advanceTimersByTimeAsync(READ_AHEAD_REST_MS / 2);
    passing.dispose();
    await vi.runAllTimersAsync();
    expect(core.calls.some((c) => c.args?.hash === 'below')).toBe(false);
  });
});

describe('neighbours', () => {
  it('names the commit below, then the one above', () => {
    const commits = ['a', 'b', 'c'].map((hash) => ({ ...COMMIT, hash }));
    expect([neighbours(commits, 'a'), neighbours(commits, 'b'), neighbours(commits, 'c'), neighbours(commits, 'x')]).toEqual([
      ['b'],
      ['c', 'a'],
      ['b'],
      [],
    ]);
  });
});
