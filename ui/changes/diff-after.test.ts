import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { diffAfter, sameDiff } from './diff-after';
import { parseDiff } from './diff-parse';
import type { LineAction } from './line-actions';
import { PATCH_DIRECTIONS } from './line-actions';
import { buildLinePatch, hunkChanges } from './line-patch';

// The diff worked out after whole hunks were taken is checked against the one Git prints then.

const root = mkdtempSync(join(tmpdir(), 'tarn-diff-after-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

const GIT_ENV = { ...process.env, GIT_CONFIG_NOSYSTEM: '1', GIT_CONFIG_GLOBAL: '/dev/null' };
const git = (cwd: string, args: string[], input?: string) =>
  execFileSync('git', ['-c', 'core.quotepath=false', '-c', 'color.ui=false', ...args], { cwd, env: GIT_ENV, encoding: 'utf8', input });

const BEFORE = Array.from({ length: 40 }, (_, i) => `line ${i + 1}\n`).join('');
// Three hunks: two lines for one at line 3, one line fewer at line 20, a line changed at 37.
const AFTER = BEFORE.replace('line 3\n', 'three\nand more\n').replace('line 20\n', '').replace('line 37\n', 'thirty-seven\n');

const APPLY: Record<LineAction, string[]> = { stage: ['--cached'], unstage: ['--cached', '--reverse'], discard: ['--reverse'] };

function diffOf(folder: string, action: LineAction): string {
  return git(folder, ['diff', '--no-ext-diff', '-M', ...(action === 'unstage' ? ['--cached'] : []), '--', 'f.txt']);
}

/** The picked lines: every change of the hunks named by their order. */
function hunksPicked(diff: string, hunks: number[]): Set<number> {
  const lines = parseDiff(diff).lines;
  const list = { length: lines.length, kind: (i: number) => lines[i].kind };
  const headers = lines.flatMap((line, i) => (line.kind === 'hunk' ? [i] : []));
  return new Set(hunks.flatMap((n) => hunkChanges(list, headers[n])));
}

describe('diffAfter', () => {
  it.each<[string, LineAction, number[]]>([
    ['staging the first hunk', 'stage', [0]],
    ['staging the first and last hunks', 'stage', [0, 2]],
    ['staging the middle hunk', 'stage', [1]],
    ['unstaging the first hunk', 'unstage', [0]],
    ['unstaging the middle hunk', 'unstage', [1]],
    ['discarding the first hunk', 'discard', [0]],
  ])('gives what Git prints after %s', (name, action, hunks) => {
    const folder = join(root, name.replace(/\W+/g, '-'));
    git(root, ['init', '-q', '-b', 'main', folder]);
    writeFileSync(join(folder, 'f.txt'), BEFORE);
    git(folder, ['add', '-A']);
    git(folder, ['-c', 'user.name=T', '-c', 'user.email=t@example.com', 'commit', '-q', '-m', 'base']);
    writeFileSync(join(folder, 'f.txt'), AFTER);
    if (action === 'unstage') git(folder, ['add', '-A']);

    const diff = diffOf(folder, action);
    const picked = hunksPicked(diff, hunks);
    const expected = diffAfter(diff, picked, action);
    git(folder, ['apply', ...APPLY[action], '-'], buildLinePatch(diff, picked, PATCH_DIRECTIONS[action])!);
    const real = diffOf(folder, action);
    expect(expected).not.toBeNull();
    expect(sameDiff(expected!, real), `${expected}\n----\n${real}`).toBe(true);
  });

  const DIFF = 'diff --git a/f b/f\nindex 1..2 100644\n--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n a\n-b\n+B\n@@ -9 +9 @@\n-y\n+Y\n';
  it.each([
    ['lines picked out of a hunk', DIFF, [3]],
    ['every hunk taken', DIFF, [2, 3, 5, 6]],
    ['a new file', 'diff --git a/f b/f\nnew file mode 100644\n--- /dev/null\n+++ b/f\n@@ -0,0 +1,2 @@\n+a\n+b\n', [1]],
  ])('is unknown for %s', (_name, diff, picked) => {
    expect(diffAfter(diff, new Set(picked), 'stage')).toBeNull();
  });

  it.each([
    ['the same text', DIFF, DIFF, true],
    ['other blob names', DIFF, DIFF.replace('index 1..2', 'index 3..2'), true],
    ['another hunk', DIFF, DIFF.replace('+Y', '+Z'), false],
    ['another file', DIFF, DIFF.replace('--- a/f', '--- a/g'), false],
  ])('tells diffs apart: %s', (_name, a, b, same) => {
    expect(sameDiff(a, b)).toBe(same);
  });
});
