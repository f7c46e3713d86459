import { describe, expect, it } from 'vitest';
import {
  dominantEol,
  editorText,
  foldText,
  hasMarkers,
  parseConflictFile,
  rebuild,
  shownLineCount,
  unchangedLabel,
  withLineEndings,
  type Choice,
  type ConflictFile,
} from './conflict-file';

const lines = (...l: string[]) => l.join('\n');

const TWO_WAY = lines('a', '<<<<<<< HEAD', 'ours 1', 'ours 2', '=======', 'theirs', '>>>>>>> feature/x', 'z', '');
const DIFF3 = lines('<<<<<<< HEAD', 'mine', '||||||| merged common ancestors', 'old', '=======', 'yours', '>>>>>>> topic', '');

function parsed(text: string): ConflictFile {
  const file = parseConflictFile(text);
  if (!file) throw new Error('expected the text to parse');
  return file;
}

describe('parseConflictFile', () => {
  it('finds the sides, the labels and the text around them', () => {
    const file = parsed(TWO_WAY);
    expect(file.blocks.map((b) => [b.kind, b.range])).toEqual([
      ['text', [0, 1]],
      ['conflict', [1, 7]],
      ['text', [7, 9]],
    ]);
    expect(file.conflicts).toEqual([
      {
        kind: 'conflict',
        index: 0,
        range: [1, 7],
        ours: [2, 4],
        base: null,
        theirs: [5, 6],
        oursLabel: 'HEAD',
        theirsLabel: 'feature/x',
      },
    ]);
    expect(file.eol).toBe('\n');
  });

  it('takes the common ancestor from markers in the diff3 style', () => {
    const [conflict] = parsed(DIFF3).conflicts;
    expect(conflict).toMatchObject({ ours: [1, 2], base: [3, 4], theirs: [5, 6], oursLabel: 'HEAD', theirsLabel: 'topic' });
  });

  it.each([
    ['labels missing', lines('<<<<<<<', 'a', '=======', 'b', '>>>>>>>'), { oursLabel: '', theirsLabel: '' }],
    ['labels with spaces around', lines('<<<<<<<  HEAD  ', 'a', '=======', 'b', '>>>>>>> x y '), { oursLabel: 'HEAD', theirsLabel: 'x y' }],
    ['an empty current side', lines('<<<<<<< HEAD', '=======', 'b', '>>>>>>> x'), { ours: [1, 1], theirs: [2, 3] }],
    ['an empty incoming side', lines('<<<<<<< HEAD', 'a', '=======', '>>>>>>> x'), { ours: [1, 2], theirs: [3, 3] }],
    [
      'a closing marker before the separator, read as content',
      lines('<<<<<<< HEAD', '>>>>>>> early', '=======', 'b', '>>>>>>> x'),
      { ours: [1, 2], theirsLabel: 'x' },
    ],
    [
      'CR LF lines, the carriage return left out of labels',
      '<<<<<<< HEAD\r\na\r\n=======\r\nb\r\n>>>>>>> x\r\n',
      { oursLabel: 'HEAD', theirsLabel: 'x' },
    ],
  ])('reads %s', (_name, text, expected) => {
    expect(parsed(text).conflicts[0]).toMatchObject(expected);
  });

  it.each([
    ['a second opening marker inside a conflict', lines('<<<<<<< HEAD', 'a', '<<<<<<< other', '=======', 'b', '>>>>>>> x')],
    ['a conflict without a separator', lines('<<<<<<< HEAD', 'a', '>>>>>>> x', 'b')],
    ['a conflict without a closing marker', lines('<<<<<<< HEAD', 'a', '=======', 'b')],
    ['a second conflict left open', lines('<<<<<<< HEAD', 'a', '=======', 'b', '>>>>>>> x', '<<<<<<< HEAD', 'c')],
  ])('refuses %s', (_name, text) => {
    expect(parseConflictFile(text)).toBeNull();
  });

  it.each([
    ['eight angle brackets', '<<<<<<<< HEAD'],
    ['a marker with text glued to it', '<<<<<<<HEAD'],
    ['an indented marker', ' <<<<<<< HEAD'],
  ])('takes %s for ordinary text', (_name, line) => {
    const file = parsed(lines('a', line, 'b'));
    expect(file.conflicts).toEqual([]);
    expect(file.blocks).toEqual([{ kind: 'text', range: [0, 3] }]);
  });

  it('numbers several conflicts in file order', () => {
    const text = lines('<<<<<<< a', '1', '=======', '2', '>>>>>>> b', 'mid', '<<<<<<< a', '3', '=======', '4', '>>>>>>> b');
    expect(parsed(text).conflicts.map((c) => [c.index, c.range])).toEqual([
      [0, [0, 5]],
      [1, [6, 11]],
    ]);
  });
});

describe('dominantEol', () => {
  it.each([
    ['LF only', 'a\nb\n', '\n'],
    ['CR LF only', 'a\r\nb\r\n', '\r\n'],
    ['mostly CR LF', 'a\r\nb\r\nc\n', '\r\n'],
    ['mostly LF', 'a\r\nb\nc\n', '\n'],
    ['as many of each', 'a\r\nb\n', '\n'],
    ['no line end', 'a', '\n'],
  ])('%s', (_name, text, eol) => {
    expect(dominantEol(text)).toBe(eol);
  });
});

describe('hasMarkers', () => {
  it.each([
    ['both markers', TWO_WAY, true],
    ['bare markers', lines('<<<<<<<', '>>>>>>>'), true],
    ['bare markers in CR LF text', '<<<<<<<\r\n>>>>>>>\r\n', true],
    ['only an opening marker', lines('<<<<<<< HEAD', 'x'), false],
    ['only a closing marker', lines('x', '>>>>>>> x'), false],
    ['markers with text glued on', lines('<<<<<<<x', '>>>>>>>y'), false],
    ['markers not at a line start', lines(' <<<<<<< a', ' >>>>>>> b'), false],
    ['no markers', 'plain\n', false],
  ])('%s', (_name, text, expected) => {
    expect(hasMarkers(text)).toBe(expected);
  });
});

describe('rebuild', () => {
  const file = parsed(TWO_WAY);

  it.each<[Choice | null, string]>([
    [null, TWO_WAY],
    ['ours', lines('a', 'ours 1', 'ours 2', 'z', '')],
    ['theirs', lines('a', 'theirs', 'z', '')],
    ['both', lines('a', 'ours 1', 'ours 2', 'theirs', 'z', '')],
    ['both-reversed', lines('a', 'theirs', 'ours 1', 'ours 2', 'z', '')],
    ['custom', lines('a', 'mine', 'z', '')],
  ])('with the choice %s', (choice, expected) => {
    expect(rebuild(file, [choice], [['mine']])).toBe(expected);
  });

  it('removes the lines of an empty side or an empty custom result', () => {
    const empty = parsed(lines('a', '<<<<<<< HEAD', '=======', 'b', '>>>>>>> x', 'z'));
    expect(rebuild(empty, ['ours'], [])).toBe('a\nz');
    expect(rebuild(empty, ['custom'], [[]])).toBe('a\nz');
  });

  it('keeps an undecided conflict exactly as Git wrote it, beside a decided one', () => {
    const text = lines('<<<<<<< a', '1', '||||||| base', '0', '=======', '2', '>>>>>>> b', '<<<<<<< a', '3', '=======', '4', '>>>>>>> b', '');
    expect(rebuild(parsed(text), [null, 'theirs'], [])).toBe(lines('<<<<<<< a', '1', '||||||| base', '0', '=======', '2', '>>>>>>> b', '4', ''));
  });

  it('writes a CR LF file back with CR LF throughout', () => {
    const crlf = TWO_WAY.replace(/\n/g, '\r\n');
    const file = parsed(crlf);
    expect(file.eol).toBe('\r\n');
    expect(rebuild(file, [null], [])).toBe(crlf);
    expect(rebuild(file, ['both'], [])).toBe('a\r\nours 1\r\nours 2\r\ntheirs\r\nz\r\n');
    expect(rebuild(file, ['custom'], [['x', 'y']])).toBe('a\r\nx\r\ny\r\nz\r\n');
  });

  it('keeps the ending of every line outside the conflicts in a file with mixed endings', () => {
    const mixed = 'lf\ncrlf\r\n<<<<<<< HEAD\r\nours\n=======\r\ntheirs\r\n>>>>>>> x\r\nafter\nlast\r\n';
    const file = parsed(mixed);
    expect(file.eol).toBe('\r\n');
    expect(rebuild(file, [null], [])).toBe(mixed);
    // The chosen line takes the usual ending (CR LF here), the rest stays as it was.
    expect(rebuild(file, ['ours'], [])).toBe('lf\ncrlf\r\nours\r\nafter\nlast\r\n');
    expect(rebuild(file, ['custom'], [['one', 'two']])).toBe('lf\ncrlf\r\none\r\ntwo\r\nafter\nlast\r\n');
  });

  it('adds no line end where the file had none', () => {
    const file = parsed(lines('a', '<<<<<<< HEAD', 'b', '=======', 'c', '>>>>>>> x'));
    expect(rebuild(file, ['both'], [])).toBe('a\nb\nc');
    expect(rebuild(parsed('a\n'), [], [])).toBe('a\n');
    expect(rebuild(parsed(''), [], [])).toBe('');
  });
});

describe('foldText', () => {
  const middle = { first: false, last: false };
  const shown = (pieces: ReturnType<typeof foldText>) => pieces.map((p) => `${p.kind} ${p.range[0]}-${p.range[1]}`);

  it.each([
    ['an 11-line middle block: 4 + 4 around 3', [20, 31], middle, false, ['lines 20-24', 'fold 24-27', 'lines 27-31']],
    ['a 10-line block whole', [20, 30], middle, false, ['lines 20-30']],
    ['an unfolded block whole', [20, 31], middle, true, ['lines 20-31']],
    ['the first block: its last 4 only', [0, 12], { first: true, last: false }, false, ['fold 0-8', 'lines 8-12']],
    ['the last block: its first 4 only', [40, 52], { first: false, last: true }, false, ['lines 40-44', 'fold 44-52']],
    ['a short first block whole', [0, 6], { first: true, last: false }, false, ['lines 0-6']],
  ] as const)('shows %s', (_name, range, place, unfolded, expected) => {
    expect(shown(foldText(range, place, unfolded))).toEqual(expected);
  });

  it.each([
    [1, '1 unchanged line'],
    [3, '3 unchanged lines'],
  ])('labels %i hidden line(s)', (count, label) => {
    expect(unchangedLabel(count)).toBe(label);
  });
});

describe('shownLineCount', () => {
  it.each([
    ['a final line end', 'a\nb\n', 2],
    ['no final line end', 'a\nb', 2],
    ['an empty text', '', 1],
  ])('does not count the empty piece after %s', (_name, text, count) => {
    expect(shownLineCount(parsed(text))).toBe(count);
  });
});

describe('withLineEndings', () => {
  it.each([
    ['an unchanged edit gives the original back', 'a\r\nb\nc\r\n', 'a\nb\nc\n', '\r\n', 'a\r\nb\nc\r\n'],
    ['the unchanged start and end keep their endings', 'a\nb\r\nold\r\nc\nd\r\n', 'a\nb\nnew\nmore\nc\nd\n', '\r\n', 'a\nb\r\nnew\r\nmore\r\nc\nd\r\n'],
    ['a rewritten text takes the usual ending', 'a\r\nb\r\n', 'x\ny', '\r\n', 'x\r\ny'],
    ['a removed line', 'a\nb\r\nc\n', 'a\nc\n', '\n', 'a\nc\n'],
  ])('%s', (_name, original, edited, eol, expected) => {
    expect(withLineEndings(original, edited, eol as '\n' | '\r\n')).toBe(expected);
  });

  it('reads text the way a text area gives it back', () => {
    expect(editorText('a\r\nb\rc\n')).toBe('a\nb\nc\n');
  });
});
