import { describe, expect, it } from 'vitest';
import { lineListOf } from './diff-lines';
import { codeText, DiffReader, parseDiff, SplitRowBuilder, splitRows, type DiffLine } from './diff-parse';

const HEADER = 'diff --git a/f.ts b/f.ts\nindex 1111111..2222222 100644\n--- a/f.ts\n+++ b/f.ts\n';

const brief = (lines: DiffLine[]) => lines.map((l) => [l.kind, l.oldNo, l.newNo, l.code, l.text]);

describe('parseDiff', () => {
  it('numbers lines from the hunk header and skips the file headers', () => {
    const parsed = parseDiff(`${HEADER}@@ -10,3 +10,3 @@ function f() {\n a\n-b\n+B\n c\n`);
    expect(parsed).toMatchObject({ binary: false, adds: 1, dels: 1 });
    expect(brief(parsed.lines)).toEqual([
      ['hunk', null, null, -1, '@@ -10,3 +10,3 @@ function f() {'],
      ['ctx', 10, 10, 0, 'a'],
      ['del', 11, null, 1, 'b'],
      ['add', null, 11, 2, 'B'],
      ['ctx', 12, 12, 3, 'c'],
    ]);
  });

  it('skips the no-newline marker and keeps the numbering', () => {
    const parsed = parseDiff(`${HEADER}@@ -1,2 +1,2 @@\n one\n-two\n\\ No newline at end of file\n+two\n+three\n\\ No newline at end of file\n`);
    expect(brief(parsed.lines).slice(1)).toEqual([
      ['ctx', 1, 1, 0, 'one'],
      ['del', 2, null, 1, 'two'],
      ['add', null, 2, 2, 'two'],
      ['add', null, 3, 3, 'three'],
    ]);
  });

  it('starts both counters at the start when a side has no count', () => {
    const parsed = parseDiff(`${HEADER}@@ -5 +5,2 @@\n-x\n+y\n+z\n`);
    expect(brief(parsed.lines).slice(1)).toEqual([
      ['del', 5, null, 0, 'x'],
      ['add', null, 5, 1, 'y'],
      ['add', null, 6, 2, 'z'],
    ]);
  });

  it('counts from 0 after a header it cannot read', () => {
    expect(brief(parseDiff('@@ weird @@\n+a\n').lines)[1]).toEqual(['add', null, 0, 0, 'a']);
  });

  it('gives no lines for a change of mode only', () => {
    const parsed = parseDiff('diff --git a/run.sh b/run.sh\nold mode 100644\nnew mode 100755\n');
    expect(parsed).toEqual({ lines: [], binary: false, adds: 0, dels: 0 });
  });

  it('marks a binary diff', () => {
    const parsed = parseDiff('diff --git a/i.png b/i.png\nindex 1..2 100644\nBinary files a/i.png and b/i.png differ\n');
    expect(parsed).toMatchObject({ binary: true, lines: [] });
  });

  it('joins the non-hunk lines for the highlighter', () => {
    const parsed = parseDiff(`${HEADER}@@ -1 +1 @@\n-/* a\n+ * b */\n@@ -9 +9 @@\n x\n`);
    expect(codeText(parsed.lines)).toBe('/* a\n * b */\nx');
  });
});

describe('splitRows', () => {
  it('pairs three deletions with one addition over three rows', () => {
    const { lines } = parseDiff(`${HEADER}@@ -1,4 +1,2 @@\n-a\n-b\n-c\n+A\n d\n`);
    expect(splitRows(lines)).toEqual([
      { kind: 'hunk', line: 0 },
      { kind: 'pair', left: 1, right: 4 },
      { kind: 'pair', left: 2, right: null },
      { kind: 'pair', left: 3, right: null },
      { kind: 'pair', left: 5, right: 5 },
    ]);
  });

  it('puts lone additions on the right only', () => {
    const { lines } = parseDiff('@@ -1 +1,3 @@\n x\n+y\n+z\n');
    expect(splitRows(lines).slice(2)).toEqual([
      { kind: 'pair', left: null, right: 2 },
      { kind: 'pair', left: null, right: 3 },
    ]);
  });
});

describe('reading in slices', () => {
  const TEXT = `${HEADER}@@ -1,6 +1,7 @@\n-a\n-b\n+A\n+B\n+C\n x\n-d\n+D\n@@ -20 +21,2 @@\n+e\n ctx\n`;

  it('reads the same lines whatever the slice', () => {
    const whole = parseDiff(TEXT);
    for (const slice of [1, 2, 3, 7]) {
      const reader = new DiffReader(TEXT);
      while (!reader.read(slice));
      expect({ lines: reader.lines.toArray(), binary: reader.binary, adds: reader.adds, dels: reader.dels }).toEqual(whole);
    }
  });

  it('builds the same rows and pairs when the lines arrive in slices', () => {
    const { lines } = parseDiff(TEXT);
    const whole = new SplitRowBuilder();
    whole.extend(lineListOf(lines), true);
    const partners = (builder: SplitRowBuilder) => lines.map((_, i) => builder.partnerOf(i));
    expect(partners(whole)).toEqual([-1, 3, 4, 1, 2, -1, -1, 8, 7, -1, -1, -1]);
    // A run cut by the slice shows its deleted lines, then the added ones known so far.
    const cut = new SplitRowBuilder();
    cut.extend(lineListOf(lines.slice(0, 3)), false);
    expect(cut.rows.slice(1)).toEqual([
      { kind: 'pair', left: 1, right: null },
      { kind: 'pair', left: 2, right: null },
    ]);
    cut.extend(lineListOf(lines.slice(0, 4)), false);
    expect(cut.rows.slice(1)).toEqual([
      { kind: 'pair', left: 1, right: 3 },
      { kind: 'pair', left: 2, right: null },
    ]);
    for (let first = 0; first <= lines.length; first++) {
      for (let second = first; second <= lines.length; second++) {
        const builder = new SplitRowBuilder();
        builder.extend(lineListOf(lines.slice(0, first)), false);
        builder.extend(lineListOf(lines.slice(0, second)), false);
        builder.extend(lineListOf(lines), true);
        expect(builder.rows).toEqual(whole.rows);
        expect(partners(builder)).toEqual(partners(whole));
      }
    }
  });
});
