// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { deferred, installFakeCore, type FakeCore } from '../shell/fake-core';
import type { CommitInfo, StatusEntry } from '../shell/records';
import { CommitDetailsState, FILES_WAIT_MS, PEOPLE_WAIT_MS } from './commit-details.svelte';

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
const settle = () => new Promise((r) => setTimeout(r, 0));
const peopleWait = () => new Promise((r) => setTimeout(r, PEOPLE_WAIT_MS + 10));

let core: FakeCore;
afterEach(() => core.remove());

describe('CommitDetailsState', () => {
  it('selects the first file when the list arrives and reads its diff', async () => {
    core = installFakeCore({
      get_commit_people: () => {
        throw 'no people';
      },
      get_commit_files: () => [file('a.txt'), file('b.txt')],
      get_commit_file_diff: (a) => `diff of ${a.file}`,
    });
    const details = new CommitDetailsState(PATH, COMMIT, false);
    details.load();
    await settle();
    expect(details.selected?.path).toBe('a.txt');
    expect(details.diff).toBe('diff of a.txt');
    expect(details.people).toBeNull();
  });

  it('shows the file list with the first diff, or without it once the diff is slow', async () => {
    const diff = deferred<string>();
    core = installFakeCore({ get_commit_people: () => null, get_commit_files: () => [file('a.txt')], get_commit_file_diff: () => diff.promise });
    const details = new CommitDetailsState(PATH, COMMIT, false);
    details.load();
    await settle();
    expect([details.filesLoaded, details.files]).toEqual([false, []]);
    diff.resolve('diff');
    await settle();
    expect([details.filesLoaded, details.files.length, details.diff]).toEqual([true, 1, 'diff']);

    const slow = deferred<string>();
    core.remove();
    core = installFakeCore({ get_commit_people: () => null, get_commit_files: () => [file('a.txt')], get_commit_file_diff: () => slow.promise });
    const waiting = new CommitDetailsState(PATH, COMMIT, false);
    waiting.load();
    await new Promise((r) => setTimeout(r, FILES_WAIT_MS + 20));
    expect([waiting.filesLoaded, waiting.files.length, waiting.diffLoading]).toEqual([true, 1, true]);
  });

  it('reads the people a moment after the first diff (or the empty file list), and not once disposed', async () => {
    const diff = deferred<string>();
    core = installFakeCore({
      get_commit_people: () => ({ author: 'A', authorEmail: 'a@x', authorTime: 1, committer: 'C', committerEmail: 'c@x', committerTime: 2 }),
      get_commit_files: () => [file('a.txt')],
      get_commit_file_diff: () => diff.promise,
    });
    const details = new CommitDetailsState(PATH, COMMIT, false);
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
    new CommitDetailsState(PATH, COMMIT, false).load();
    const passed = new CommitDetailsState(PATH, COMMIT, false);
    passed.load();
    await settle();
    passed.dispose();
    await peopleWait();
    expect(core.calls.map((c) => c.cmd)).toEqual(['get_commit_files', 'get_commit_files', 'get_commit_people']);
  });

  it('drops a diff that arrives after another file was chosen', async () => {
    const slow = deferred<string>();
    core = installFakeCore({ get_commit_file_diff: (a) => (a.file === 'a.txt' ? slow.promise : 'diff of b') });
    const details = new CommitDetailsState(PATH, COMMIT, false);
    details.select(file('a.txt'));
    details.select(file('b.txt'));
    await settle();
    slow.resolve('diff of a');
    await settle();
    expect(details.diff).toBe('diff of b');
  });

  it('reads both sides of a picture by blob name, and nothing after disposal', async () => {
    core = installFakeCore({ read_blob_base64: (a) => `blob ${a.spec}`, get_commit_files: () => [file('new.png', 'added')] });
    const details = new CommitDetailsState(PATH, COMMIT, false);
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
    const details = new CommitDetailsState(PATH, COMMIT, false);
    details.select(file('a.txt'));
    await settle();
    expect(details.diffError).toBe('fatal: bad object');
    expect(details.diffLoading).toBe(false);
  });
});
