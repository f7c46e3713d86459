import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ChangesState } from './changes-state.svelte';
import { deferred, installFakeCore, type FakeCore } from '../testing/fake-core';
import type { CommitInfo, StatusEntry } from '../shell/records';
import { RepoTab } from '../shell/repo-tab.svelte';

const PATH = '/work/repo';
const HEAD_PATCH =
  'commit c2\nAuthor:     A <a@x>\nAuthorDate: Mon Jan 1 12:00:00 2024 +0000\nCommit:     A <a@x>\nCommitDate: Mon Jan 1 12:00:00 2024 +0000\n\n' +
  '    Parse the header\n    \n    The body explains why.\n---\n a.txt | 1 +\n';

function commit(hash: string, subject: string, refs: string[] = []): CommitInfo {
  return { hash, shortHash: hash.slice(0, 7), parents: [], author: 'A', email: 'a@x', timestamp: 1, subject, refs };
}

function entry(path: string, staged: boolean, status: StatusEntry['status'] = 'modified'): StatusEntry {
  return { path, oldPath: null, status, staged };
}

let core: FakeCore;
let commits: CommitInfo[];
let status: StatusEntry[];
let questions: string[];
let answer: boolean;
let toasts: string[];

beforeEach(() => {
  localStorage.clear();
  // A branch named HEADER sits on a newer commit than HEAD: only the real HEAD counts.
  commits = [commit('c3', 'On the other branch', ['HEADER']), commit('c2', 'Parse the header', ['HEAD -> main']), commit('c1', 'Start')];
  status = [];
  questions = [];
  answer = true;
  toasts = [];
  core = installFakeCore({
    open_repo: ({ path }) => ({ path, name: 'repo', head: 'main' }),
    get_log: () => commits,
    get_branches: () => [{ name: 'main', kind: 'local', isHead: true, upstream: null, ahead: 0, behind: 0, updated: 0 }],
    get_status: () => status,
    repo_operation: () => null,
    chats_load: () => null,
    get_commit_patch: ({ hash }) => (hash === 'c2' ? HEAD_PATCH : 'commit x\n\n    Wrong commit\n'),
    stage_files: ({ files }) => {
      for (const file of files as string[]) status = status.map((e) => (e.path === file ? { ...e, staged: true } : e));
      return null;
    },
    unstage_files: () => null,
    discard_files: () => null,
    commit: () => {
      status = status.filter((e) => !e.staged);
      return 'abc1234';
    },
    push: () => null,
    get_file_diff: ({ file }) => `diff of ${file}`,
  });
});

afterEach(() => core.remove());

async function open(): Promise<ChangesState> {
  const tab = new RepoTab((_kind, title) => toasts.push(title));
  expect(await tab.open(PATH)).toBe(true);
  return new ChangesState(tab, async (message) => {
    questions.push(message);
    return answer;
  });
}

const calls = (cmd: string) => core.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

describe('amend mode', () => {
  it('fills a blank draft with the HEAD commit subject at once, then its whole message', async () => {
    const changes = await open();
    changes.setAmend(true);
    expect(changes.amend).toBe(true);
    expect(changes.tab.draftMessage).toBe('Parse the header');
    await expect.poll(() => changes.tab.draftMessage).toBe('Parse the header\n\nThe body explains why.');
    expect(calls('get_commit_patch')).toEqual([{ path: PATH, hash: 'c2' }]);
    expect(changes.buttonLabel).toBe('Amend last commit');
  });

  it('leaves a draft alone that was written before or typed over while Git answered', async () => {
    const changes = await open();
    changes.tab.draftMessage = 'My own words';
    changes.setAmend(true);
    expect(changes.tab.draftMessage).toBe('My own words');
    expect(calls('get_commit_patch')).toEqual([]);

    changes.setAmend(false);
    changes.tab.draftMessage = '';
    const patch = deferred<string>();
    core.handlers.get_commit_patch = () => patch.promise;
    changes.setAmend(true);
    changes.tab.draftMessage = 'Parse the header, typed on';
    patch.resolve(HEAD_PATCH);
    await patch.promise;
    await Promise.resolve();
    expect(changes.tab.draftMessage).toBe('Parse the header, typed on');
  });

  it('cannot start without a commit to amend', async () => {
    commits = [];
    const changes = await open();
    changes.setAmend(true);
    expect(changes.amend).toBe(false);
    expect(changes.tab.draftMessage).toBe('');
  });

  it('asks for the focus in the message box whenever it turns on or off', async () => {
    const changes = await open();
    const before = changes.focusRequests;
    changes.setAmend(true);
    changes.setAmend(false);
    expect(changes.focusRequests).toBe(before + 2);
  });
});

describe('committing', () => {
  it('stages every change first in all-mode, then commits the built message', async () => {
    status = [entry('a.txt', false), entry('b.txt', false, 'untracked')];
    const changes = await open();
    changes.tab.draftMessage = '  Add both  \n\n\n  Because.  \n';
    expect(changes.buttonLabel).toBe('Commit all 2 files');
    expect(await changes.commit()).toBe(true);
    expect(calls('stage_files')).toEqual([{ path: PATH, files: ['a.txt', 'b.txt'] }]);
    expect(calls('commit')).toEqual([{ path: PATH, message: 'Add both\n\nBecause.', amend: false }]);
    const order = core.calls.map((c) => c.cmd).filter((cmd) => cmd === 'stage_files' || cmd === 'commit');
    expect(order).toEqual(['stage_files', 'commit']);
    expect(changes.tab.draftMessage).toBe('');
    expect(toasts).toContain('Committed');
  });

  it('commits only what is staged, amends when asked, and pushes for Commit & Push', async () => {
    status = [entry('a.txt', true), entry('b.txt', false)];
    const changes = await open();
    changes.setAmend(true);
    await expect.poll(() => changes.tab.draftMessage).toContain('The body explains why.');
    expect(await changes.commit(true)).toBe(true);
    expect(calls('stage_files')).toEqual([]);
    expect(calls('commit')).toEqual([{ path: PATH, message: 'Parse the header\n\nThe body explains why.', amend: true }]);
    expect(calls('push')).toEqual([{ path: PATH }]);
    expect(changes.amend).toBe(false);
    expect(toasts).toEqual(expect.arrayContaining(['Commit amended', 'Pushed']));
  });

  it('keeps the draft and amend mode after a failed commit', async () => {
    status = [entry('a.txt', true)];
    core.handlers.commit = () => {
      throw 'hook said no';
    };
    const changes = await open();
    changes.setAmend(true);
    changes.tab.draftMessage = 'Try this';
    expect(await changes.commit(true)).toBe(false);
    expect(changes.tab.draftMessage).toBe('Try this');
    expect(changes.amend).toBe(true);
    expect(changes.committing).toBe(false);
    expect(calls('push')).toEqual([]);
    expect(toasts).toContain('Commit failed');
  });

  it('does nothing in all-mode with a conflict, or without a message', async () => {
    status = [entry('x.txt', false, 'conflicted'), entry('a.txt', false)];
    const changes = await open();
    changes.tab.draftMessage = 'Message';
    expect(changes.facts.canCommit).toBe(false);
    expect(await changes.commit()).toBe(false);
    status = [entry('a.txt', true)];
    await changes.tab.refresh();
    changes.tab.draftMessage = '   ';
    expect(await changes.commit()).toBe(false);
    expect(calls('commit')).toEqual([]);
  });

  it('blocks a second commit while one runs', async () => {
    status = [entry('a.txt', true)];
    const gate = deferred<string>();
    core.handlers.commit = () => gate.promise;
    const changes = await open();
    changes.tab.draftMessage = 'Once';
    const first = changes.commit();
    expect(changes.committing).toBe(true);
    expect(changes.buttonLabel).toBe('Committing\u2026');
    expect(await changes.commit()).toBe(false);
    gate.resolve('abc1234');
    expect(await first).toBe(true);
    expect(calls('commit')).toHaveLength(1);
  });
});

describe('row actions', () => {
  it('discards only after the confirmation, naming the path or the number of files', async () => {
    status = [entry('a.txt', false), entry('new.txt', false, 'untracked')];
    const changes = await open();
    answer = false;
    expect(await changes.discard([status[0]])).toBe(false);
    expect(calls('discard_files')).toEqual([]);
    answer = true;
    expect(await changes.discard(changes.split.changes)).toBe(true);
    expect(questions).toEqual([
      'Discard all changes to a.txt? This cannot be undone.',
      'Discard all changes to 2 files? This cannot be undone.',
    ]);
    expect(calls('discard_files')).toEqual([{ path: PATH, tracked: ['a.txt'], untracked: ['new.txt'] }]);
  });

  it('stages a conflicted file as it is once confirmed', async () => {
    status = [entry('x.txt', false, 'conflicted')];
    const changes = await open();
    expect(await changes.markResolved(status[0])).toBe(true);
    expect(questions[0]).toBe(
      'Mark x.txt as resolved as it is now? Make sure no conflict markers (<<<<<<<) are left in it.',
    );
    expect(calls('stage_files')).toEqual([{ path: PATH, files: ['x.txt'] }]);
  });

  it('unstages a staged row and stages a changed one when activated; a conflict stays', async () => {
    status = [entry('x.txt', false, 'conflicted'), entry('a.txt', true), entry('b.txt', false)];
    const changes = await open();
    changes.activate(status[0]);
    changes.activate(status[1]);
    changes.activate(status[2]);
    await expect.poll(() => calls('unstage_files').length + calls('stage_files').length).toBe(2);
    expect(calls('unstage_files')).toEqual([{ path: PATH, files: ['a.txt'] }]);
    expect(calls('stage_files')).toEqual([{ path: PATH, files: ['b.txt'] }]);
  });
});

describe('selection and the diff', () => {
  it('selects the first conflict, staged or changed entry only while nothing is selected', async () => {
    status = [entry('a.txt', true), entry('x.txt', false, 'conflicted')];
    const changes = await open();
    changes.autoSelect();
    expect(changes.tab.selectedChange?.path).toBe('x.txt');
    changes.select(status[0]);
    changes.autoSelect();
    expect(changes.isSelected(status[0])).toBe(true);
  });

  it('asks for the entry diff with its flags and drops an answer overtaken by a newer request', async () => {
    status = [entry('a.txt', false), entry('new.txt', false, 'untracked')];
    const changes = await open();
    const slow = deferred<string>();
    core.handlers.get_file_diff = ({ file }) => (file === 'a.txt' ? slow.promise : `diff of ${file}`);
    const first = changes.loadDiff(status[0], false);
    expect(changes.diffLoading).toBe(true);
    await changes.loadDiff(status[1], true);
    expect(changes.diff).toBe('diff of new.txt');
    slow.resolve('late diff of a.txt');
    await first;
    expect(changes.diff).toBe('diff of new.txt');
    expect(changes.diffLoading).toBe(false);
    expect(calls('get_file_diff')).toEqual([
      { path: PATH, file: 'a.txt', staged: false, untracked: false, ignoreWhitespace: false },
      { path: PATH, file: 'new.txt', staged: false, untracked: true, ignoreWhitespace: true },
    ]);
  });

  it('reads the diff again on a refresh quietly, and dims it when whitespace is treated otherwise', async () => {
    status = [entry('a.txt', false)];
    const changes = await open();
    await changes.loadDiff(status[0], false);
    const again = changes.loadDiff({ ...status[0] }, false);
    expect([changes.diff, changes.diffLoading]).toEqual(['diff of a.txt', false]);
    await again;
    const ignoring = changes.loadDiff({ ...status[0] }, true);
    expect([changes.diff, changes.diffLoading]).toEqual(['diff of a.txt', true]);
    await ignoring;
    expect(changes.diffLoading).toBe(false);
  });

  it('hands a failed diff over as its error, and asks nothing for a conflict', async () => {
    status = [entry('a.txt', true), entry('x.txt', false, 'conflicted')];
    core.handlers.get_file_diff = () => {
      throw 'fatal: bad revision';
    };
    const changes = await open();
    await changes.loadDiff(status[0], false);
    expect(changes.diffError).toBe('fatal: bad revision');
    const asked = calls('get_file_diff').length;
    await changes.loadDiff(status[1], false);
    expect(calls('get_file_diff')).toHaveLength(asked);
    expect(changes.diff).toBeNull();
  });

  it('reads an image from HEAD, the index and the working file as the entry says, once per entry', async () => {
    status = [entry('logo.png', true), entry('logo.png', false)];
    core.handlers.read_blob_base64 = ({ spec }) => `blob ${spec}`;
    core.handlers.read_file_base64 = ({ file }) => `file ${file}`;
    const changes = await open();
    const staged = changes.imagesFor(status[0]);
    expect([await staged.before!(), await staged.after!()]).toEqual(['blob HEAD:logo.png', 'blob :logo.png']);
    const working = changes.imagesFor(status[1]);
    expect([await working.before!(), await working.after!()]).toEqual(['blob :logo.png', 'file logo.png']);
    expect(changes.imagesFor({ ...status[1] })).toEqual(working);
    expect(changes.imagesFor({ ...status[1] }).before).toBe(working.before);
    expect(changes.imagesFor({ ...status[1], status: 'deleted' }).after).toBeNull();
    await changes.loadDiff(status[1], false);
    expect(calls('get_file_diff')).toEqual([]);
  });
});

describe('lines of the shown diff', () => {
  const DIFF = 'diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n@@ -1,2 +1,2 @@\n a\n-b\n+B\n';
  const STALE = 'These lines have changed since the diff was read. Refresh and try again.';

  /** Shows a.txt's diff, staged or not, read ignoring whitespace or not. */
  async function shown(staged: boolean, ignoreWhitespace = false): Promise<ChangesState> {
    status = [entry('a.txt', staged)];
    core.handlers.get_file_diff = () => DIFF;
    for (const cmd of ['stage_patch', 'unstage_patch', 'discard_patch']) core.handlers[cmd] = () => null;
    const changes = await open();
    await changes.loadDiff(status[0], ignoreWhitespace);
    return changes;
  }

  it.each([
    ['stages the picked lines', false, 'stage', 'lines', 'stage_patch', '@@ -1,2 +1,3 @@\n a\n b\n+B\n', []],
    ['unstages them from the staged diff', true, 'unstage', 'lines', 'unstage_patch', '@@ -1 +1,2 @@\n a\n+B\n', []],
    [
      'discards lines once confirmed',
      false,
      'discard',
      'lines',
      'discard_patch',
      '@@ -1 +1,2 @@\n a\n+B\n',
      ['Discard the selected lines of a.txt? This cannot be undone.'],
    ],
    [
      'discards a hunk once confirmed',
      false,
      'discard',
      'hunk',
      'discard_patch',
      '@@ -1 +1,2 @@\n a\n+B\n',
      ['Discard this hunk of a.txt? This cannot be undone.'],
    ],
  ] as const)('%s', async (_name, staged, action, scope, cmd, hunk, asked) => {
    const changes = await shown(staged);
    // Line 3 is the added line.
    expect(await changes.applyLines({ action, scope, diff: DIFF, picked: new Set([3]) })).toBe(true);
    expect(calls(cmd)).toEqual([{ path: PATH, patch: `diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n${hunk}` }]);
    expect(questions).toEqual(asked);
    // The tab read the repository again, which reads the diff again.
    expect(calls('get_status').length).toBeGreaterThan(1);
  });

  it.each([
    ['staging from the staged diff', true, 'stage', false],
    ['unstaging from the other diff', false, 'unstage', false],
    ['any action on a diff read ignoring whitespace', false, 'stage', true],
  ] as const)('refuses %s', async (_name, staged, action, ignoreWhitespace) => {
    const changes = await shown(staged, ignoreWhitespace);
    expect(await changes.applyLines({ action, scope: 'lines', diff: DIFF, picked: new Set([3]) })).toBe(false);
    expect(core.calls.filter((c) => c.cmd.endsWith('_patch'))).toEqual([]);
  });

  it('does nothing when the discard is cancelled or nothing picked changes anything', async () => {
    const changes = await shown(false);
    answer = false;
    expect(await changes.applyLines({ action: 'discard', scope: 'lines', diff: DIFF, picked: new Set([3]) })).toBe(false);
    expect(await changes.applyLines({ action: 'stage', scope: 'lines', diff: DIFF, picked: new Set([1]) })).toBe(false);
    expect(core.calls.filter((c) => c.cmd.endsWith('_patch'))).toEqual([]);
  });

  it('reads the diff again beside the refresh, for the next request of the same row to take', async () => {
    const changes = await shown(false);
    const refresh = deferred<StatusEntry[]>();
    core.handlers.get_status = () => refresh.promise;
    const applied = changes.applyLines({ action: 'stage', scope: 'lines', diff: DIFF, picked: new Set([3]) });
    // Read while the refresh still waits for the status.
    await expect.poll(() => calls('get_file_diff').length).toBe(2);
    await changes.loadDiff({ ...status[0] }, false);
    expect(calls('get_file_diff')).toHaveLength(2);
    refresh.resolve(status);
    expect(await applied).toBe(true);
    // Taken once only: a later request reads again.
    await changes.loadDiff({ ...status[0] }, false);
    expect(calls('get_file_diff')).toHaveLength(3);
  });

  it('shows the diff left by a staged hunk at once, and keeps it when Git reads the same', async () => {
    const TWO = 'diff --git a/a.txt b/a.txt\nindex 1..9 100644\n--- a/a.txt\n+++ b/a.txt\n@@ -1,2 +1,3 @@\n a\n+x\n b\n@@ -8 +9 @@\n-y\n+Y\n';
    const LEFT = 'diff --git a/a.txt b/a.txt\nindex 1..9 100644\n--- a/a.txt\n+++ b/a.txt\n@@ -9 +9 @@\n-y\n+Y\n';
    const changes = await shown(false);
    core.handlers.get_file_diff = () => TWO;
    await changes.loadDiff({ ...status[0] }, false);
    const read = deferred<string>();
    core.handlers.get_file_diff = () => read.promise;
    const applied = changes.applyLines({ action: 'stage', scope: 'hunk', diff: TWO, picked: new Set([2]) });
    await expect.poll(() => changes.diff).toBe(LEFT);
    read.resolve(LEFT.replace('index 1..9', 'index 2..9'));
    expect(await applied).toBe(true);
    expect(changes.diff).toBe(LEFT);
  });

  it('shows a refused patch as the toast of its action', async () => {
    const changes = await shown(false);
    core.handlers.stage_patch = () => {
      throw STALE;
    };
    expect(await changes.applyLines({ action: 'stage', scope: 'hunk', diff: DIFF, picked: new Set([2, 3]) })).toBe(false);
    expect(toasts).toEqual(["Couldn't stage lines"]);
  });
});
