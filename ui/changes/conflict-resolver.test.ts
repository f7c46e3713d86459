import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeCore, type FakeCore } from '../testing/fake-core';
import type { ConflictInfo, FileContent } from '../shell/records';
import { RepoTab, type ToastKind } from '../shell/repo-tab.svelte';
import { ConflictResolverState, decidedLabel, MARKERS_MISMATCH, progressText } from './conflict-resolver.svelte';

const REPO = '/work/repo';
const FILE = 'notes/plan.txt';
const lines = (...l: string[]) => l.join('\n');
const TEXT = lines(
  'intro',
  '<<<<<<< main',
  'ours one',
  '=======',
  'theirs one',
  '>>>>>>> topic',
  'middle',
  '<<<<<<< main',
  'ours two',
  '||||||| base',
  'base two',
  '=======',
  'theirs two',
  '>>>>>>> topic',
  'end',
  '',
);
const INFO: ConflictInfo = { base: true, ours: true, theirs: true, oursLabel: 'main', theirsLabel: 'topic' };

let core: FakeCore;
let toasts: { kind: ToastKind; title: string; message?: string }[];
let written: { file: string; content: string }[];
let questions: { message: string; title: string; okLabel: string }[];
let answer: boolean;

function content(text: string | null, extra: Partial<FileContent> = {}): FileContent {
  return { text, binary: false, size: text?.length ?? 0, truncated: false, ...extra };
}

function install(info: ConflictInfo | string, file: FileContent | null) {
  core = installFakeCore({
    get_conflict_info: () => {
      if (typeof info === 'string') throw info;
      return info;
    },
    read_file: () => {
      if (!file) throw 'No such file or directory (os error 2)';
      return file;
    },
    write_file: (a) => void written.push({ file: String(a.file), content: String(a.content) }),
    stage_files: () => null,
    resolve_conflict: () => null,
    get_log: () => [],
    get_branches: () => [],
    get_status: () => [],
    repo_operation: () => 'merge',
  });
}

async function loaded(text: string | null = TEXT, info: ConflictInfo | string = INFO, extra: Partial<FileContent> = {}) {
  install(info, text === null && !extra.binary ? null : content(text, extra));
  const tab = new RepoTab((kind, title, message) => toasts.push({ kind, title, message }));
  tab.repo = { path: REPO, name: 'repo', head: 'main' };
  const view = new ConflictResolverState(tab, FILE, async (message, title, okLabel) => {
    questions.push({ message, title, okLabel });
    return answer;
  });
  await view.load();
  return view;
}

beforeEach(() => {
  toasts = [];
  written = [];
  questions = [];
  answer = true;
});

afterEach(() => core.remove());

describe('ConflictResolverState', () => {
  it('reads the sides and the file, and starts with every conflict open', async () => {
    const view = await loaded();
    expect(core.calls.map((c) => [c.cmd, c.args])).toEqual([
      ['get_conflict_info', { path: REPO, file: FILE }],
      ['read_file', { path: REPO, file: FILE }],
    ]);
    expect([view.loading, view.total, view.decided, view.oursName, view.theirsName]).toEqual([false, 2, 0, 'main', 'topic']);
    expect([view.name, view.folder]).toEqual(['plan.txt', 'notes']);
    expect(view.file?.conflicts[1].base).toEqual([10, 11]);
    expect(view.lineTokens(2).map((t) => t.text)).toEqual(['ours one']);
  });

  it.each([
    ['bytes that are not UTF-8', [0x61, 0xe9, 0x0a], true],
    ['a replacement character the file really holds', [0x61, 0xef, 0xbf, 0xbd, 0x0a], false],
  ])('settles a text read with %s by whole file only when the reader had to repair it', async (_, bytes, repaired) => {
    install(INFO, content(`${TEXT}\uFFFD`));
    core.handlers.read_file_base64 = () => btoa(String.fromCharCode(...bytes));
    const tab = new RepoTab(() => {});
    tab.repo = { path: REPO, name: 'repo', head: 'main' };
    const view = new ConflictResolverState(tab, FILE, async () => true);
    await view.load();
    expect([view.binary, view.text === null]).toEqual([repaired, repaired]);
  });

  it('names the sides "Current" and "Incoming" when Git gave no names', async () => {
    const view = await loaded(TEXT, { ...INFO, oursLabel: '', theirsLabel: '' });
    expect([view.oursName, view.theirsName]).toEqual(['Current', 'Incoming']);
  });

  it('shows the conflict information failure in place of the view', async () => {
    const view = await loaded(TEXT, 'fatal: not a git repository');
    expect([view.error, view.file, view.saveBlocked]).toEqual(['fatal: not a git repository', null, true]);
  });

  it('enables Mark resolved once every conflict is decided, and disables it again on undo', async () => {
    const view = await loaded();
    expect([view.saveBlocked, view.saveTitle]).toEqual([true, 'Pick a side for every conflict first']);
    view.decide(0, 'ours');
    expect([progressText(view.decided, view.total), view.saveBlocked]).toEqual(['1 of 2 conflicts resolved', true]);
    view.decide(1, 'both-reversed');
    expect([view.saveBlocked, view.saveTitle]).toEqual([false, 'Save the file and stage it']);
    expect(view.rebuilt).toBe(lines('intro', 'ours one', 'middle', 'theirs two', 'ours two', 'end', ''));
    view.undo(1);
    expect([view.decided, view.saveBlocked]).toEqual([1, true]);
  });

  it.each([
    ['ours', lines('intro', 'ours one', 'middle', 'ours two', 'end', '')],
    ['theirs', lines('intro', 'theirs one', 'middle', 'theirs two', 'end', '')],
    ['both', lines('intro', 'ours one', 'theirs one', 'middle', 'ours two', 'theirs two', 'end', '')],
  ] as const)('accepts all %s at once', async (choice, expected) => {
    const view = await loaded();
    view.decide(0, 'custom', ['mine']);
    view.acceptAll(choice);
    expect([view.choices, view.custom]).toEqual([
      [choice, choice],
      [null, null],
    ]);
    expect(view.rebuilt).toBe(expected);
  });

  it('saves the result and stages it', async () => {
    const view = await loaded();
    view.acceptAll('theirs');
    expect(await view.markResolved()).toBe(true);
    expect(questions).toEqual([]);
    expect(written).toEqual([{ file: FILE, content: lines('intro', 'theirs one', 'middle', 'theirs two', 'end', '') }]);
    expect(core.calls.find((c) => c.cmd === 'stage_files')?.args).toEqual({ path: REPO, files: [FILE] });
    expect(toasts).toContainEqual({ kind: 'success', title: 'Resolved plan.txt', message: undefined });
  });

  it('keeps a hand edit with its line endings and parses it again on going back to blocks', async () => {
    const crlf = TEXT.replace(/\n/g, '\r\n');
    const view = await loaded(crlf);
    view.decide(0, 'ours');
    view.enterEdit();
    expect(view.editing).toBe(true);
    expect(view.editedText).toBe(lines('intro', 'ours one', 'middle', ...TEXT.split('\n').slice(7)));
    expect(view.markersLeft).toBe(true);
    // Unchanged: back to the blocks with the choice still made.
    expect(view.leaveEdit()).toBe(true);
    expect(view.choices).toEqual(['ours', null]);

    view.enterEdit();
    view.editedText = view.editedText.replace('end', 'the end');
    expect(view.leaveEdit()).toBe(true);
    expect([view.editing, view.total, view.choices]).toEqual([false, 1, [null]]);
    expect(view.text).toBe(`intro\r\nours one\r\nmiddle\r\n${crlf.split('\r\n').slice(7, 14).join('\r\n')}\r\nthe end\r\n`);
  });

  it('stays in edit mode when the markers do not pair up', async () => {
    const view = await loaded();
    view.enterEdit();
    view.editedText = view.editedText.replace('=======\ntheirs one', 'theirs one');
    expect(view.leaveEdit()).toBe(false);
    expect(view.editing).toBe(true);
    expect(toasts).toEqual([{ kind: 'error', ...MARKERS_MISMATCH }]);
  });

  it('asks before saving a text that still has markers, and stops when cancelled', async () => {
    const view = await loaded();
    view.enterEdit();
    // In edit mode undecided conflicts do not hold Mark resolved back.
    expect(view.saveBlocked).toBe(false);
    answer = false;
    expect(await view.markResolved()).toBe(false);
    expect(questions).toEqual([
      {
        message: 'plan.txt still has conflict markers (<<<<<<< \u2026 >>>>>>>). Mark it resolved anyway?',
        title: 'Unresolved conflicts',
        okLabel: 'Mark resolved',
      },
    ]);
    expect(written).toEqual([]);
    answer = true;
    expect(await view.markResolved()).toBe(true);
    expect(written.map((w) => w.content)).toEqual([TEXT]);
  });

  it.each([
    ['deleted on the current side', { ...INFO, ours: false }, content('kept\n'), 'Deleted on the current side, changed on the incoming one'],
    ['deleted on the incoming side', { ...INFO, theirs: false }, content('kept\n'), 'Changed on the current side, deleted on the incoming one'],
    ['binary', INFO, content(null, { binary: true }), 'Both sides changed this binary file'],
    ['too large', INFO, content(TEXT, { truncated: true }), 'This file is too large to edit here'],
    ['without markers', INFO, content('fixed\n'), 'No conflict markers left'],
    ['with broken markers', INFO, content('<<<<<<< a\nx\n'), 'Pick the version to keep'],
    ['unreadable', INFO, null, 'Pick the version to keep'],
  ])('titles the whole-file screen of a file %s', async (_name, info, file, title) => {
    install(info, file);
    const view = new ConflictResolverState(tabAt(), FILE, async () => true);
    await view.load();
    expect(view.total).toBe(0);
    expect(view.wholeFileTitle).toBe(title);
    // Only a file fixed by hand reads as fixed; the others ask for a side.
    expect(view.wholeFileMessage).toBe(
      title === 'No conflict markers left'
        ? 'It looks fixed already. Mark it resolved to stage it, or keep one side as it was.'
        : 'Choose which version of plan.txt to keep.',
    );
  });

  it('never writes back a cut-off file or a binary one', async () => {
    for (const view of [await loaded(TEXT, INFO, { truncated: true }), await loaded(null, INFO, { binary: true })]) {
      expect(view.saveBlocked).toBe(true);
      core.remove();
    }
    const fixed = await loaded('fixed\n');
    expect([fixed.saveBlocked, fixed.wholeFileMessage]).toEqual([
      false,
      'It looks fixed already. Mark it resolved to stage it, or keep one side as it was.',
    ]);
  });

  it('confirms keeping a deletion before resolving to that side', async () => {
    const view = await loaded(TEXT, { ...INFO, theirs: false });
    answer = false;
    expect(await view.keepSide('theirs')).toBe(false);
    expect(questions.map((q) => [q.message, q.title, q.okLabel])).toEqual([
      ['Keep the deletion? plan.txt will be removed.', 'Delete file', 'Delete'],
    ]);
    expect(core.calls.some((c) => c.cmd === 'resolve_conflict')).toBe(false);
    expect(await view.keepSide('ours')).toBe(true);
    expect(questions).toHaveLength(1);
    expect(core.calls.find((c) => c.cmd === 'resolve_conflict')?.args).toEqual({ path: REPO, file: FILE, side: 'ours' });
  });

  it('folds long unchanged text and unfolds it on request', async () => {
    const body = (n: number, tag: string) => Array.from({ length: n }, (_, i) => `${tag} ${i + 1}`);
    const conflict = ['<<<<<<< main', 'a', '=======', 'b', '>>>>>>> topic'];
    const text = [...body(12, 'top'), ...conflict, ...body(11, 'mid'), ...conflict, ...body(12, 'tail'), ''].join('\n');
    const view = await loaded(text);
    const shown = (b: number) => view.textPieces(b).map((p) => `${p.kind} ${p.range[1] - p.range[0]}`);
    expect([shown(0), shown(2), shown(4)]).toEqual([
      ['fold 8', 'lines 4'],
      ['lines 4', 'fold 3', 'lines 4'],
      ['lines 4', 'fold 8'],
    ]);
    view.unfolded.add(2);
    expect(shown(2)).toEqual(['lines 11']);
  });

  it.each([
    ['ours', 'kept current'],
    ['theirs', 'kept incoming'],
    ['both', 'kept both'],
    ['both-reversed', 'kept both, incoming first'],
    ['custom', 'custom'],
  ] as const)('labels the choice %s "%s"', (choice, label) => {
    expect(decidedLabel(choice)).toBe(label);
  });

  it('counts one conflict in the singular', () => {
    expect(progressText(0, 1)).toBe('0 of 1 conflict resolved');
  });
});

function tabAt(): RepoTab {
  const tab = new RepoTab((kind, title, message) => toasts.push({ kind, title, message }));
  tab.repo = { path: REPO, name: 'repo', head: 'main' };
  return tab;
}
