import { describe, expect, it } from 'vitest';
import { lineListOf } from './diff-lines';
import { parseDiff, SplitRowBuilder, type DiffLine } from './diff-parse';
import { colourLine } from './line-tokens';
import { WordMarks, wordRanges } from './word-diff';

function wordMarksOf(lines: DiffLine[]): WordMarks {
  const list = lineListOf(lines);
  const pairs = new SplitRowBuilder();
  pairs.extend(list, true);
  return new WordMarks(list, (i) => pairs.partnerOf(i));
}

describe('wordRanges', () => {
  const cases: { name: string; old: string; new: string; expected: ReturnType<typeof wordRanges> }[] = [
    {
      name: 'one changed word',
      old: 'const answer = 41;',
      new: 'const answer = 42;',
      expected: { old: [[15, 17]], new: [[15, 17]] },
    },
    {
      name: 'neighbouring changes one character apart merge',
      old: 'f(a,b) + 1',
      new: 'f(x,y) + 1',
      expected: { old: [[2, 5]], new: [[2, 5]] },
    },
    {
      name: 'changes two characters apart stay separate',
      old: 'f(a, b)',
      new: 'f(x, y)',
      expected: { old: [[2, 3], [5, 6]], new: [[2, 3], [5, 6]] },
    },
    {
      name: 'whitespace alone is never marked',
      old: 'a  b',
      new: 'a b',
      expected: { old: [], new: [] },
    },
    {
      name: 'a word added on the new side only',
      old: 'let x = 1;',
      new: 'let mut x = 1;',
      expected: { old: [], new: [[4, 7]] },
    },
    {
      name: 'almost every word different',
      old: 'return total + count;',
      new: 'throw new Error(message);',
      expected: null,
    },
    { name: 'an empty side', old: '', new: 'something', expected: null },
    { name: 'a line over 600 characters', old: 'a'.repeat(601), new: 'b', expected: null },
    { name: 'too many tokens to compare', old: 'a '.repeat(150), new: 'b '.repeat(150), expected: null },
  ];
  for (const c of cases) {
    it(c.name, () => expect(wordRanges(c.old, c.new)).toEqual(c.expected));
  }

  it('measures letters beyond ASCII as word characters', () => {
    expect(wordRanges('größe = 1', 'größe = 2')).toEqual({ old: [[8, 9]], new: [[8, 9]] });
  });
});

describe('WordMarks', () => {
  it('pairs the i-th deletion of a run with the i-th addition after it', () => {
    const { lines } = parseDiff('@@ -1,3 +1,2 @@\n-let a = 1;\n-let b = 2;\n-let c = 3;\n+let a = 10;\n+let b = 20;\n x\n');
    const marks = wordMarksOf(lines);
    // Asked for out of order, from either side of a pair.
    expect(marks.of(4)).toEqual([[8, 10]]);
    expect(marks.of(1)).toEqual([[8, 9]]);
    expect(marks.of(2)).toEqual([[8, 9]]);
    expect(marks.of(5)).toEqual([[8, 10]]);
    expect(marks.of(3)).toBeUndefined();
    expect(marks.of(6)).toBeUndefined();
    expect(marks.of(0)).toBeUndefined();
  });

  it('leaves a rewritten line with only its row tint', () => {
    const { lines } = parseDiff('@@ -1 +1 @@\n-return total + count;\n+throw new Error(message);\n');
    const marks = wordMarksOf(lines);
    expect(lines.map((_, i) => marks.of(i))).toEqual([undefined, undefined, undefined]);
    expect(colourLine(lines[1].text, undefined, marks.of(1)).some((t) => t.hl)).toBe(false);
  });
});

describe('colourLine', () => {
  it('cuts highlighted tokens where word ranges start and end', () => {
    const tokens = colourLine(
      'let value = 42;',
      [
        { content: 'let', color: 'var(--code-keyword)', fontStyle: 0 },
        { content: ' value = ', color: 'var(--code-fg)', fontStyle: 1 },
        { content: '42', color: 'var(--code-number)', fontStyle: 2 },
        { content: ';', color: 'var(--code-punctuation)' },
      ],
      [
        [6, 9],
        [12, 14],
      ],
    );
    expect(tokens.map((t) => [t.text, t.color, t.italic, t.bold, t.hl])).toEqual([
      ['let', 'var(--code-keyword)', false, false, false],
      [' va', 'var(--code-fg)', true, false, false],
      ['lue', 'var(--code-fg)', true, false, true],
      [' = ', 'var(--code-fg)', true, false, false],
      ['42', 'var(--code-number)', false, true, true],
      [';', 'var(--code-punctuation)', false, false, false],
    ]);
  });

  it('shows an unhighlighted line as one plain token, with its marks', () => {
    expect(colourLine('abc', undefined, [[1, 2]]).map((t) => [t.text, t.color, t.hl])).toEqual([
      ['a', null, false],
      ['b', null, true],
      ['c', null, false],
    ]);
  });

  it('keeps characters the highlighter dropped', () => {
    expect(colourLine('x;\r', [{ content: 'x;', color: 'c' }], undefined).map((t) => t.text)).toEqual(['x;', '\r']);
  });
});
