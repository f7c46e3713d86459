import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { parseDiff } from './diff-parse';
import { buildLinePatch, canPickLines, hunkChanges, type PatchDirection } from './line-patch';

// Each case makes a real repository, reads the file's diff the way the Changes view
// does, picks lines by their sign and text, builds the patch and has Git apply it.

const root = mkdtempSync(join(tmpdir(), 'tarn-line-patch-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

const GIT_ENV = { ...process.env, GIT_CONFIG_NOSYSTEM: '1', GIT_CONFIG_GLOBAL: '/dev/null' };
const git = (cwd: string, args: string[], input?: string) =>
  execFileSync('git', ['-c', 'core.quotepath=false', '-c', 'color.ui=false', ...args], {
    cwd,
    env: GIT_ENV,
    encoding: 'utf8',
    input,
    stdio: ['pipe', 'pipe', 'pipe'],
  });

const numbered = (from: number, to: number, prefix = 'line ') =>
  Array.from({ length: to - from + 1 }, (_, i) => `${prefix}${from + i}\n`).join('');
const replaced = (text: string, line: string, by: string) => text.replace(`${line}\n`, by);

type Action = 'stage' | 'unstage' | 'discard';
const DIRECTION: Record<Action, PatchDirection> = { stage: 'forward', unstage: 'reverse', discard: 'reverse' };
const APPLY: Record<Action, string[]> = { stage: ['--cached'], unstage: ['--cached', '--reverse'], discard: ['--reverse'] };

interface Case {
  name: string;
  /** The file in the last commit, or null for none. */
  head: string | null;
  /** The file after the change: staged for `unstage`, in the working tree otherwise; null when deleted. */
  changed: string | null;
  action: Action;
  /** Added and deleted lines picked, as the diff shows them: sign and text. */
  pick: string[];
  /** What the index holds afterwards (`stage`, `unstage`) or the working tree (`discard`); null for no file. */
  result: string | null;
  /** Tracked with this name at the last commit and renamed to `file` in the change. */
  renamedFrom?: string;
  /** The file is made executable in the change. */
  executable?: boolean;
}

const TEN = numbered(1, 10);
const TWENTY = numbered(1, 20);

const CASES: Case[] = [
  {
    name: 'the first line of a file',
    head: TEN,
    changed: replaced(replaced(TEN, 'line 1', 'first\n'), 'line 10', 'last\n'),
    action: 'stage',
    pick: ['-line 1', '+first'],
    result: replaced(TEN, 'line 1', 'first\n'),
  },
  {
    name: 'the last line of a file',
    head: TEN,
    changed: replaced(replaced(TEN, 'line 1', 'first\n'), 'line 10', 'last\n'),
    action: 'stage',
    pick: ['-line 10', '+last'],
    result: replaced(TEN, 'line 10', 'last\n'),
  },
  {
    name: 'an addition only, leaving the deletion beside it',
    head: TEN,
    changed: replaced(TEN, 'line 5', 'five\n'),
    action: 'stage',
    pick: ['+five'],
    result: replaced(TEN, 'line 5', 'line 5\nfive\n'),
  },
  {
    name: 'the second of two adjacent hunks, after a first that adds lines',
    head: TWENTY,
    changed: replaced(replaced(TWENTY, 'line 3', 'three\nmore\nand more\n'), 'line 14', 'fourteen\n'),
    action: 'stage',
    pick: ['-line 14', '+fourteen'],
    result: replaced(TWENTY, 'line 14', 'fourteen\n'),
  },
  {
    name: 'a selection spanning two hunks',
    head: TWENTY,
    changed: replaced(replaced(TWENTY, 'line 3', 'three\nmore\n'), 'line 14', 'fourteen\n'),
    action: 'stage',
    pick: ['+more', '-line 14'],
    result: replaced(replaced(TWENTY, 'line 3', 'line 3\nmore\n'), 'line 14', ''),
  },
  {
    name: 'no final newline, staging a line after the unpicked last line',
    head: 'p\na',
    changed: 'p\na\nb\nc',
    action: 'stage',
    pick: ['+b'],
    result: 'p\na\nb\n',
  },
  {
    name: 'no final newline, staging the new last line alone',
    head: 'p\na',
    changed: 'p\na\nb\nc',
    action: 'stage',
    pick: ['+c'],
    result: 'p\na\nc',
  },
  {
    name: 'no final newline on both sides',
    head: 'a\nb\nc',
    changed: 'a\nB\nC',
    action: 'stage',
    pick: ['-c', '+C'],
    result: 'a\nb\nC',
  },
  {
    name: 'CR LF lines',
    head: 'l1\r\nl2\r\nl3\r\n',
    changed: 'l1\r\nL2\r\nl3\r\nl4\r\n',
    action: 'stage',
    pick: ['-l2\r', '+L2\r'],
    result: 'l1\r\nL2\r\nl3\r\n',
  },
  {
    name: 'part of a new file',
    head: null,
    changed: 'n1\nn2\nn3\n',
    action: 'stage',
    pick: ['+n2'],
    result: 'n2\n',
  },
  {
    name: 'part of a deleted file',
    head: 'a\nb\nc\n',
    changed: null,
    action: 'stage',
    pick: ['-b'],
    result: 'a\nc\n',
  },
  {
    name: 'every line of a deleted file',
    head: 'a\nb\n',
    changed: null,
    action: 'stage',
    pick: ['-a', '-b'],
    result: null,
  },
  {
    name: 'lines of an executable-made file, without the mode',
    head: 'a\nb\n',
    changed: 'a\nB\n',
    action: 'stage',
    pick: ['-b', '+B'],
    result: 'a\nB\n',
    executable: true,
  },
  {
    name: 'unstaging one added line',
    head: 'a\nb\nc\n',
    changed: 'a\nB\nc\nd\n',
    action: 'unstage',
    pick: ['+d'],
    result: 'a\nB\nc\n',
  },
  {
    name: 'unstaging a deletion, keeping the addition beside it',
    head: 'a\nb\nc\n',
    changed: 'a\nB\nc\n',
    action: 'unstage',
    pick: ['-b'],
    result: 'a\nb\nB\nc\n',
  },
  {
    name: 'unstaging part of a new file',
    head: null,
    changed: 'n1\nn2\nn3\n',
    action: 'unstage',
    pick: ['+n2'],
    result: 'n1\nn3\n',
  },
  {
    name: 'unstaging every line of a new file',
    head: null,
    changed: 'n1\nn2\n',
    action: 'unstage',
    pick: ['+n1', '+n2'],
    result: null,
  },
  {
    name: 'unstaging part of a deletion',
    head: 'a\nb\nc\n',
    changed: null,
    action: 'unstage',
    pick: ['-b'],
    result: 'b\n',
  },
  {
    name: 'unstaging lines of a renamed file, keeping the rename',
    head: 'a\nb\nc\nd\ne\nf\ng\n',
    changed: 'a\nB\nc\nd\ne\nF\ng\n',
    action: 'unstage',
    pick: ['-b', '+B'],
    result: 'a\nb\nc\nd\ne\nF\ng\n',
    renamedFrom: 'before.txt',
  },
  {
    name: 'unstaging a line after a last line that had no newline',
    head: 'p\na',
    changed: 'p\na\nb\nc',
    action: 'unstage',
    pick: ['+b'],
    result: 'p\na\nc',
  },
  {
    name: 'unstaging the restored last line while the added lines stay',
    head: 'p\na',
    changed: 'p\na\nb\nc',
    action: 'unstage',
    pick: ['-a'],
    result: 'p\na\na\nb\nc',
  },
  {
    name: 'discarding lines of the second hunk',
    head: TWENTY,
    changed: replaced(replaced(TWENTY, 'line 3', 'three\nmore\n'), 'line 14', 'fourteen\n'),
    action: 'discard',
    pick: ['-line 14', '+fourteen'],
    result: replaced(TWENTY, 'line 3', 'three\nmore\n'),
  },
  {
    name: 'discarding one line of an untracked file',
    head: null,
    changed: 'n1\nn2\nn3\n',
    action: 'discard',
    pick: ['+n2'],
    result: 'n1\nn3\n',
  },
  {
    name: 'discarding part of a deletion: the file comes back with those lines',
    head: 'a\nb\nc\n',
    changed: null,
    action: 'discard',
    pick: ['-b'],
    result: 'b\n',
  },
  {
    name: 'discarding CR LF lines',
    head: 'l1\r\nl2\r\n',
    changed: 'l1\r\nL2\r\nl3\r\n',
    action: 'discard',
    pick: ['+l3\r'],
    result: 'l1\r\nL2\r\n',
  },
];

const FILE = 'file name.txt';

/** Makes the case's repository and reads the file's diff as the Changes view asks for it. */
function setUp(c: Case, folder: string): string {
  git(root, ['init', '-q', '-b', 'main', folder]);
  git(folder, ['config', 'user.name', 'Test']);
  git(folder, ['config', 'user.email', 'test@example.com']);
  const at = (name: string) => join(folder, name);
  const before = c.renamedFrom ?? FILE;
  if (c.head !== null) writeFileSync(at(before), c.head);
  writeFileSync(at('other.txt'), 'other\n');
  git(folder, ['add', '-A']);
  git(folder, ['commit', '-q', '-m', 'base']);
  if (c.renamedFrom) git(folder, ['mv', before, FILE]);
  if (c.changed === null) unlinkSync(at(FILE));
  else writeFileSync(at(FILE), c.changed);
  if (c.executable) chmodSync(at(FILE), 0o755);
  const untracked = c.head === null && c.action !== 'unstage';
  if (untracked) return diffOf(folder, ['diff', '--no-ext-diff', '--no-index', '--', '/dev/null', FILE]);
  if (c.action === 'unstage') {
    git(folder, ['add', '-A']);
    const paths = c.renamedFrom ? [c.renamedFrom, FILE] : [FILE];
    return git(folder, ['diff', '--no-ext-diff', '-M', '--cached', '--', ...paths]);
  }
  return git(folder, ['diff', '--no-ext-diff', '-M', '--', FILE]);
}

/** The output of a diff that exits with 1 when the sides differ. */
function diffOf(folder: string, args: string[]): string {
  try {
    return git(folder, args);
  } catch (error) {
    return (error as { stdout: string }).stdout;
  }
}

/** The parsed lines' indexes of the added and deleted lines named by sign and text. */
function picked(diff: string, pick: readonly string[]): Set<number> {
  const lines = parseDiff(diff).lines;
  const SIGNS = { add: '+', del: '-' } as Record<string, string>;
  const indexes = pick.map((wanted) => lines.findIndex((l) => SIGNS[l.kind] + l.text === wanted));
  expect(indexes, `picks ${JSON.stringify(pick)} in\n${diff}`).not.toContain(-1);
  return new Set(indexes);
}

function outcome(c: Case, folder: string): string | null {
  if (c.action === 'discard') return existsSync(join(folder, FILE)) ? readFileSync(join(folder, FILE), 'utf8') : null;
  const listed = git(folder, ['ls-files', '--', FILE]);
  return listed === '' ? null : git(folder, ['show', `:${FILE}`]);
}

describe('buildLinePatch against Git', () => {
  it.each(CASES.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const folder = join(root, c.name.replace(/[^a-z0-9]+/gi, '-'));
    const diff = setUp(c, folder);
    expect(canPickLines(diff)).toBe(true);
    const patch = buildLinePatch(diff, picked(diff, c.pick), DIRECTION[c.action]);
    expect(patch).not.toBeNull();
    git(folder, ['apply', ...APPLY[c.action], '--whitespace=nowarn', '-'], patch!);
    expect(outcome(c, folder)).toBe(c.result);
    // Nothing else changed: the other file, and the side the action does not touch.
    expect(git(folder, ['status', '--porcelain', '--', 'other.txt'])).toBe('');
    if (c.action !== 'discard' && c.changed !== null) expect(readFileSync(join(folder, FILE), 'utf8')).toBe(c.changed);
    if (c.executable) expect(git(folder, ['ls-files', '-s', '--', FILE])).toMatch(/^100644 /);
    if (c.renamedFrom) expect(git(folder, ['ls-files', '--', c.renamedFrom])).toBe('');
  });
});

describe('buildLinePatch', () => {
  const NEW_FILE = [
    'diff --git a/n.txt b/n.txt',
    'new file mode 100644',
    'index 0000000..2fe4df4',
    '--- /dev/null',
    '+++ b/n.txt',
    '@@ -0,0 +1,3 @@',
    '+n1',
    '+n2',
    '+n3',
    '',
  ].join('\n');
  const DELETED = [
    'diff --git a/d.txt b/d.txt',
    'deleted file mode 100644',
    'index 2fe4df4..0000000',
    '--- a/d.txt',
    '+++ /dev/null',
    '@@ -1,2 +0,0 @@',
    '-d1',
    '-d2',
    '\\ No newline at end of file',
    '',
  ].join('\n');

  const TWO_HUNKS = [
    'diff --git a/t.txt b/t.txt',
    'index 1111111..2222222 100644',
    '--- a/t.txt',
    '+++ b/t.txt',
    '@@ -1,3 +1,4 @@ fn',
    ' a',
    '-b',
    '+B',
    '+B2',
    ' c',
    '@@ -10,3 +11,3 @@',
    ' x',
    '-y',
    '+Y',
    ' z',
    '',
  ].join('\n');
  const TWO_HUNKS_HEAD = 'diff --git a/t.txt b/t.txt\n--- a/t.txt\n+++ b/t.txt\n';

  it.each([
    ['moves the new side of a later hunk by the lines kept before it', TWO_HUNKS, [4, 8], 'forward', `${TWO_HUNKS_HEAD}@@ -1,3 +1,4 @@ fn\n a\n b\n+B2\n c\n@@ -10,3 +11,2 @@\n x\n-y\n z\n`],
    ['moves the old side of a later hunk by the lines kept before it, reversed', TWO_HUNKS, [4, 8], 'reverse', `${TWO_HUNKS_HEAD}@@ -1,3 +1,4 @@ fn\n a\n B\n+B2\n c\n@@ -10,4 +11,3 @@\n x\n-y\n Y\n z\n`],
    ['leaves out a hunk with nothing picked', TWO_HUNKS, [9], 'forward', `${TWO_HUNKS_HEAD}@@ -10,3 +10,4 @@\n x\n y\n+Y\n z\n`],
    ['stages part of a new file as a new file', NEW_FILE, [2], 'forward', 'diff --git a/n.txt b/n.txt\nnew file mode 100644\n--- /dev/null\n+++ b/n.txt\n@@ -0,0 +1 @@\n+n2\n'],
    ['unstages part of a new file as a change of it', NEW_FILE, [2], 'reverse', 'diff --git a/n.txt b/n.txt\n--- a/n.txt\n+++ b/n.txt\n@@ -1,2 +1,3 @@\n n1\n+n2\n n3\n'],
    ['stages part of a deletion as a change', DELETED, [2], 'forward', 'diff --git a/d.txt b/d.txt\n--- a/d.txt\n+++ b/d.txt\n@@ -1,2 +1 @@\n d1\n-d2\n\\ No newline at end of file\n'],
    ['restores part of a deletion as a file of those lines', DELETED, [2], 'reverse', 'diff --git a/d.txt b/d.txt\ndeleted file mode 100644\n--- a/d.txt\n+++ /dev/null\n@@ -1 +0,0 @@\n-d2\n\\ No newline at end of file\n'],
  ] as const)('%s', (_name, diff, pick, direction, patch) => {
    expect(buildLinePatch(diff, new Set(pick), direction)).toBe(patch);
  });

  it('gives nothing when no picked line changes anything', () => {
    expect(buildLinePatch(NEW_FILE, new Set(), 'forward')).toBeNull();
    expect(buildLinePatch(NEW_FILE, new Set([0]), 'forward')).toBeNull();
  });

  it.each([
    ['a binary file', 'diff --git a/i.png b/i.png\nindex 1..2 100644\nBinary files a/i.png and b/i.png differ\n'],
    ['a conflicted file', 'diff --cc a.txt\nindex 1,2..0\n--- a/a.txt\n+++ b/a.txt\n@@@ -1,1 -1,1 +1,5 @@@\n++<<<<<<< ours\n'],
    ['a submodule', 'diff --git a/sub b/sub\nindex 1111111..2222222 160000\n--- a/sub\n+++ b/sub\n@@ -1 +1 @@\n-Subproject commit 1111111\n+Subproject commit 2222222\n'],
    ['a mode change only', 'diff --git a/s b/s\nold mode 100644\nnew mode 100755\n'],
    ['an error text', "fatal: ambiguous argument 'x'\n"],
  ])('offers no lines of %s', (_name, diff) => {
    expect(canPickLines(diff)).toBe(false);
  });

  it('lists the changes of a hunk', () => {
    const { lines } = parseDiff(NEW_FILE.replace('+n3', '+n3\n@@ -9 +10 @@\n x\n-y'));
    const list = { length: lines.length, kind: (i: number) => lines[i].kind };
    expect([hunkChanges(list, 0), hunkChanges(list, 4)]).toEqual([[1, 2, 3], [6]]);
  });
});
