import { describe, expect, it } from 'vitest';
import {
  aiButtonTitle,
  aiProgress,
  aiProgressTitle,
  autoSelection,
  branchLabel,
  buildCommitMessage,
  commitButtonLabel,
  commitFacts,
  commitHint,
  commitMenuItems,
  composerPlaceholder,
  descriptionLabel,
  discardConfirmation,
  discardLinesConfirmation,
  fileListWidth,
  HEADER_HEIGHT,
  imageSources,
  layoutSections,
  markResolvedConfirmation,
  messageBoxRange,
  messageCounts,
  messageFromPatch,
  ROW_HEIGHT,
  SECTION_GAP,
  sectionRows,
  splitStatus,
  type StatusSplit,
} from './changes-view';
import type { MenuAction } from '../shell/chrome-state.svelte';
import type { BranchInfo, StatusEntry } from '../shell/records';

function entry(path: string, staged: boolean, status: StatusEntry['status'] = 'modified', oldPath: string | null = null): StatusEntry {
  return { path, oldPath, status, staged };
}

/** A split of `staged` staged files, `changed` changed ones and `conflicts` conflicted ones. */
function lists(staged: number, changed: number, conflicts = 0): StatusSplit {
  return splitStatus([
    ...Array.from({ length: conflicts }, (_, i) => entry(`c${i}`, false, 'conflicted')),
    ...Array.from({ length: staged }, (_, i) => entry(`s${i}`, true)),
    ...Array.from({ length: changed }, (_, i) => entry(`u${i}`, false)),
  ]);
}

describe('the status split', () => {
  it('puts unstaged conflicts, staged entries and the other unstaged entries apart, in status order', () => {
    const status = [
      entry('b.txt', false),
      entry('x.txt', false, 'conflicted'),
      entry('a.txt', true),
      entry('b.txt', true),
      entry('new.txt', false, 'untracked'),
    ];
    const split = splitStatus(status);
    expect(split.conflicts.map((e) => e.path)).toEqual(['x.txt']);
    expect(split.staged.map((e) => e.path)).toEqual(['a.txt', 'b.txt']);
    expect(split.changes.map((e) => e.path)).toEqual(['b.txt', 'new.txt']);
  });

  it('selects the first conflict, else the first staged entry, else the first change', () => {
    expect(autoSelection(lists(1, 1, 1))?.path).toBe('c0');
    expect(autoSelection(lists(1, 1))?.path).toBe('s0');
    expect(autoSelection(lists(0, 2))?.path).toBe('u0');
    expect(autoSelection(lists(0, 0))).toBeNull();
  });
});

describe('all-mode and whether a commit can go', () => {
  it.each([
    // name, split, draft, amend, committing → allMode, count, canCommit
    ['two changes and nothing staged: all-mode over both', lists(0, 2), 'msg', false, false, true, 2, true],
    ['something staged: only that', lists(1, 3), 'msg', false, false, false, 1, true],
    ['all-mode with a conflict cannot commit', lists(0, 2, 1), 'msg', false, false, true, 3, false],
    ['a conflict beside staged files does not block', lists(1, 0, 1), 'msg', false, false, false, 1, true],
    ['a blank message cannot commit', lists(1, 0), '  \n ', false, false, false, 1, false],
    ['nothing to commit', lists(0, 0), 'msg', false, false, false, 0, false],
    ['amending with nothing staged', lists(0, 0), 'msg', true, false, false, 0, true],
    ['not twice at once', lists(1, 0), 'msg', false, true, false, 1, false],
  ])('%s', (_name, split, draft, amend, committing, allMode, count, canCommit) => {
    expect(commitFacts(split, draft, amend, committing)).toMatchObject({ allMode, count, canCommit });
  });

  it('counts distinct paths in all-mode', () => {
    const split = splitStatus([entry('a', false, 'conflicted'), entry('a', false), entry('b', false, 'untracked')]);
    expect(commitFacts(split, 'm', false, false).count).toBe(2);
  });
});

describe('the commit button', () => {
  it.each([
    [{ allMode: false, count: 3 }, false, true, 'Committing\u2026'],
    [{ allMode: false, count: 3 }, true, true, 'Amending\u2026'],
    [{ allMode: false, count: 1 }, true, false, 'Amend with 1 file'],
    [{ allMode: true, count: 4 }, true, false, 'Amend with 4 files'],
    [{ allMode: false, count: 0 }, true, false, 'Amend last commit'],
    [{ allMode: false, count: 0 }, false, false, 'Commit'],
    [{ allMode: true, count: 1 }, false, false, 'Commit all 1 file'],
    [{ allMode: true, count: 2 }, false, false, 'Commit all 2 files'],
    [{ allMode: false, count: 1 }, false, false, 'Commit 1 file'],
    [{ allMode: false, count: 5 }, false, false, 'Commit 5 files'],
  ])('%o, amend %s, committing %s: "%s"', (facts, amend, committing, label) => {
    expect(commitButtonLabel(facts, amend, committing)).toBe(label);
  });

  it('builds the menu in order, each item enabled as the composer allows', () => {
    const run = { commit: () => {}, commitAndPush: () => {}, setAmend: () => {}, generate: () => {} };
    const items = (over: Partial<Parameters<typeof commitMenuItems>[0]>) =>
      commitMenuItems({ canCommit: true, amend: false, hasCommits: true, canGenerate: true, ctrl: 'Ctrl', ...over }, run);
    const shown = (list: ReturnType<typeof items>) =>
      list.map((i) => (i.kind === 'separator' ? '---' : `${(i as MenuAction).label}${(i as MenuAction).disabled ? ' (off)' : ''}`));
    expect(shown(items({}))).toEqual(['Commit', 'Commit & Push', '---', 'Amend last commit', 'Generate message with AI']);
    expect((items({})[0] as MenuAction).hint).toBe('Ctrl+\u21b5');
    expect(shown(items({ canCommit: false, amend: true, canGenerate: false }))).toEqual([
      'Commit (off)',
      'Commit & Push (off)',
      '---',
      'Stop amending',
      'Generate message with AI (off)',
    ]);
    expect(shown(items({ hasCommits: false }))[3]).toBe('Amend last commit (off)');
  });
});

describe('the hint line', () => {
  const hint = (split: StatusSplit, draft: string, amend = false) =>
    commitHint(split, commitFacts(split, draft, amend, false), amend);
  const RESOLVE = 'Resolve the conflicted files, or stage only the files you want.';
  const ALL = 'Nothing is staged, so all changes will be committed. Use + on a file to commit only some.';

  it.each([
    ['a clean tree shows nothing', lists(0, 0), 'msg', false, null],
    ['a clean tree while amending asks for a message', lists(0, 0), '', true, { kind: 'ai' }],
    ['all-mode with a conflict, before any message', lists(0, 1, 1), '', false, { kind: 'text', text: RESOLVE }],
    ['all-mode with a conflict and a message', lists(0, 1, 1), 'msg', false, { kind: 'text', text: RESOLVE }],
    ['all-mode with a message', lists(0, 2), 'msg', false, { kind: 'text', text: ALL }],
    [
      'staged and unstaged with a message',
      lists(1, 3),
      'msg',
      false,
      { kind: 'text', text: 'Only the staged files will be committed. The other 3 stay for later.' },
    ],
    ['only staged, with a message', lists(2, 0), 'msg', false, null],
    ['no message', lists(2, 1), ' ', false, { kind: 'ai' }],
  ])('%s', (_name, split, draft, amend, expected) => {
    expect(hint(split, draft, amend)).toEqual(expected);
  });

  it('counts conflicts among the files left for later', () => {
    expect(hint(lists(1, 1, 1), 'm')).toEqual({
      kind: 'text',
      text: 'Only the staged files will be committed. The other 2 stay for later.',
    });
  });
});

describe('the message', () => {
  it.each([
    ['trims the summary and the description around blank lines', '  Fix the parser  \n\n\n   Handle empty input.   \n', 'Fix the parser\n\nHandle empty input.'],
    ['a summary alone', 'Fix it\n\n  \n', 'Fix it'],
    ['leading blank lines do not make an empty summary', '\n\n  Fix it\nbecause', 'Fix it\n\nbecause'],
    ['keeps the description as written inside', 'S\n\n- one\n  - two\n\nthree', 'S\n\n- one\n  - two\n\nthree'],
    ['Windows line breaks', 'S\r\n\r\nbody\r\n', 'S\n\nbody'],
  ])('%s', (_name, draft, message) => {
    expect(buildCommitMessage(draft)).toBe(message);
  });

  it.each([
    ['x'.repeat(72), 72, false, 0],
    [`  ${'x'.repeat(73)}  `, 73, true, 0],
    ['Short\n\nOne line', 5, false, 1],
    ['Short\nOne\n\n  \nTwo\n', 5, false, 2],
    ['\u{1F680} Launch', 8, false, 0],
  ])('counts %j: summary %i, over %s, %i description lines', (draft, summary, over, descriptionLines) => {
    expect(messageCounts(draft)).toEqual({ summary, over, descriptionLines });
  });

  it('words the description count', () => {
    expect(descriptionLabel(1)).toBe('\u00b7 description 1 line');
    expect(descriptionLabel(3)).toBe('\u00b7 description 3 lines');
  });

  it('names the branch a commit lands on in the placeholder', () => {
    const main: BranchInfo = { name: 'main', kind: 'local', isHead: true, upstream: null, ahead: 0, behind: 0, updated: 0 };
    expect(branchLabel(main, { path: '/r', name: 'r', head: 'main' })).toBe('main');
    expect(branchLabel(null, { path: '/r', name: 'r', head: 'trunk' })).toBe('trunk');
    expect(branchLabel(null, { path: '/r', name: 'r', head: null })).toBe('HEAD');
    expect(composerPlaceholder('\u2318', 'main')).toBe(
      'Summary of the change\n\nDescription (optional): what changed and why\n\n\u2318+Enter commits on "main"',
    );
  });

  it('titles the AI button after what it reads', () => {
    expect(aiButtonTitle(true, 0)).toBe('Write the message with AI from all your changes');
    expect(aiButtonTitle(false, 0)).toBe('Write the message with AI from all your changes');
    expect(aiButtonTitle(false, 2)).toBe('Write the message with AI from the staged changes');
  });
});

describe('the amend prefill', () => {
  // As `git show --stat --patch --format=fuller` prints it.
  const PATCH = [
    'commit 6941598857e8f2670426b7a59736a2e7a6679aea',
    'Merge: 1111111 2222222',
    'Author:     Test Author <author@example.com>',
    'AuthorDate: Mon Jan 1 12:00:00 2024 +0000',
    'Commit:     Test Author <author@example.com>',
    'CommitDate: Mon Jan 1 12:00:00 2024 +0000',
    '',
    '    Teach the parser about tabs',
    '    ',
    '    Tabs count as one column.',
    '      Indented detail stays indented.',
    '    ',
    '    Closes #12',
    '---',
    ' a.txt | 2 +-',
    ' 1 file changed, 1 insertion(+), 1 deletion(-)',
    '',
    'diff --git a/a.txt b/a.txt',
    '@@ -1 +1 @@',
    '-    old',
    '+    new',
    '',
  ].join('\n');

  it('reads the whole message, body included, out of the commit patch', () => {
    expect(messageFromPatch(PATCH)).toBe(
      'Teach the parser about tabs\n\nTabs count as one column.\n  Indented detail stays indented.\n\nCloses #12',
    );
  });

  it.each([
    ['a subject alone', 'commit abc\nAuthor: A <a@x>\n\n    Only a subject\n---\n x | 1 +\n', 'Only a subject'],
    ['a commit without changes', 'commit abc\nAuthor: A <a@x>\n\n    Empty commit\n    \n    Why\n', 'Empty commit\n\nWhy'],
    ['notes after the message', 'commit abc\n\n    Subject\n\nNotes:\n    a note\n', 'Subject'],
    ['nothing readable', 'garbage', ''],
  ])('%s', (_name, patch, message) => {
    expect(messageFromPatch(patch)).toBe(message);
  });
});

describe('confirmations', () => {
  it('names one file by its path and several by their number', () => {
    expect(discardConfirmation([{ path: 'src/a.ts' }])).toEqual({
      message: 'Discard all changes to src/a.ts? This cannot be undone.',
      title: 'Discard changes',
      okLabel: 'Discard',
    });
    expect(discardConfirmation([{ path: 'a' }, { path: 'b' }, { path: 'c' }]).message).toBe(
      'Discard all changes to 3 files? This cannot be undone.',
    );
  });

  it.each([
    ['lines', 'Discard the selected lines of src/a.ts? This cannot be undone.', 'Discard lines'],
    ['hunk', 'Discard this hunk of src/a.ts? This cannot be undone.', 'Discard hunk'],
  ] as const)('asks before throwing away picked %s', (scope, message, title) => {
    expect(discardLinesConfirmation('src/a.ts', scope)).toEqual({ message, title, okLabel: 'Discard' });
  });

  it('warns about markers before marking a file resolved', () => {
    expect(markResolvedConfirmation('src/a.ts')).toEqual({
      message: 'Mark src/a.ts as resolved as it is now? Make sure no conflict markers (<<<<<<<) are left in it.',
      title: 'Mark resolved',
      okLabel: 'Mark resolved',
    });
  });
});

describe('image sides', () => {
  it.each([
    ['staged change', entry('a.png', true), { blob: 'HEAD:a.png' }, { blob: ':a.png' }],
    ['staged addition', entry('a.png', true, 'added'), null, { blob: ':a.png' }],
    ['staged deletion', entry('a.png', true, 'deleted'), { blob: 'HEAD:a.png' }, null],
    ['staged rename', entry('b.png', true, 'renamed', 'a.png'), { blob: 'HEAD:a.png' }, { blob: ':b.png' }],
    ['working change', entry('a.png', false), { blob: ':a.png' }, { file: 'a.png' }],
    ['new file', entry('a.png', false, 'untracked'), null, { file: 'a.png' }],
    ['intent to add', entry('a.png', false, 'added'), null, { file: 'a.png' }],
    ['working deletion', entry('a.png', false, 'deleted'), { blob: ':a.png' }, null],
  ])('%s', (_name, file, before, after) => {
    expect(imageSources(file)).toEqual({ before, after });
  });
});

describe('the AI mark of a conflicted file', () => {
  const outcome = (choice: string | null) => ({ choice, custom: null, answer: null });

  it('counts the answered conflicts', () => {
    const some = aiProgress({ text: '', rev: 1, outcomes: [[0, outcome('ours')], [1, outcome(null)], [2, outcome('both')]] });
    expect(some).toEqual({ resolved: 2, total: 3 });
    expect(aiProgressTitle(some!)).toBe('AI resolved 2 of 3; the rest need you');
    const all = aiProgress({ outcomes: [[0, outcome('custom')]] });
    expect(aiProgressTitle(all!)).toBe('AI resolved every conflict here; review it or use Apply in the banner');
    expect(aiProgress(undefined)).toBeNull();
    expect(aiProgress({ outcomes: [] })).toBeNull();
  });
});

describe('layout', () => {
  it.each([
    [800, false, 116, 304],
    [800, true, 368, 560],
    [1200, true, 420, 840],
    [200, false, 116, 116],
  ])('a %i-pixel window, enlarged %s: %i to %i pixels', (height, enlarged, min, max) => {
    expect(messageBoxRange(height, enlarged)).toEqual({ min, max });
  });

  it('keeps the file list within 60 % of the view', () => {
    expect(fileListWidth(380, 1000)).toBe(380);
    expect(fileListWidth(700, 1000)).toBe(600);
    expect(fileListWidth(380, 0)).toBe(380);
  });

  it('places the sections with the gap above the staged changes after conflicts', () => {
    const { boxes, height } = layoutSections([
      { id: 'conflicts', count: 2, collapsed: false },
      { id: 'staged', count: 3, collapsed: true },
      { id: 'changes', count: 4, collapsed: false },
    ]);
    expect(boxes.map((b) => [b.id, b.bodyTop, b.bodyHeight])).toEqual([
      ['conflicts', HEADER_HEIGHT, 2 * ROW_HEIGHT],
      ['staged', 2 * HEADER_HEIGHT + 2 * ROW_HEIGHT + SECTION_GAP, 0],
      ['changes', 3 * HEADER_HEIGHT + 2 * ROW_HEIGHT + SECTION_GAP, 4 * ROW_HEIGHT],
    ]);
    expect(height).toBe(3 * HEADER_HEIGHT + 6 * ROW_HEIGHT + SECTION_GAP);
    expect(layoutSections([{ id: 'staged', count: 1, collapsed: false }]).boxes[0].gapBefore).toBe(0);
  });

  it('builds only the rows of 5000 that are in view, with a margin of 8', () => {
    const [box] = layoutSections([{ id: 'changes', count: 5000, collapsed: false }]).boxes;
    // The header takes the top of the view: 19 rows show, then the margin.
    expect(sectionRows(box, 0, 560)).toEqual({ start: 0, end: 27 });
    const range = sectionRows(box, HEADER_HEIGHT + 1000 * ROW_HEIGHT, 560);
    expect(range).toEqual({ start: 992, end: 1028 });
    expect(sectionRows(box, HEADER_HEIGHT + 4990 * ROW_HEIGHT, 560)).toEqual({ start: 4982, end: 5000 });
    expect(sectionRows(box, HEADER_HEIGHT + 6000 * ROW_HEIGHT, 560)).toEqual({ start: 5000, end: 5000 });
    const [folded] = layoutSections([{ id: 'changes', count: 5000, collapsed: true }]).boxes;
    expect(sectionRows(folded, 0, 560)).toEqual({ start: 0, end: 0 });
  });
});
