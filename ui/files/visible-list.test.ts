import { describe, expect, it } from 'vitest';
import type { TreeEntry } from '../shell/records';
import {
  buildVisibleList,
  FILTER_CAP,
  indexTree,
  rowWindow,
  sameEntries,
  scrollToShow,
  sortNodes,
  TREE_SKELETON,
  type VisibleRow,
} from './visible-list';

const entries = (...paths: string[]): TreeEntry[] =>
  paths.map((p) => (p.endsWith('/') ? { path: p.slice(0, -1), dir: true } : { path: p, dir: false }));
const paths = (rows: VisibleRow[]) => rows.map((r) => r.path);

describe('buildVisibleList', () => {
  // In walk order, as the core sends it: no order the interface may rely on.
  const tree = entries('zeta.txt', 'b/', 'b/inner.md', 'b/deep/', 'b/deep/x.ts', 'Alpha.md', 'a/', 'a/readme.md', 'éclair.txt', 'Ecole.txt', 'README.md', 'docs/', 'docs/readme.md');
  const index = indexTree(tree);

  it('lists folders before files, each in locale order ignoring case and accents', () => {
    expect(paths(buildVisibleList(index, new Set(), ''))).toEqual(['a', 'b', 'docs', 'Alpha.md', 'éclair.txt', 'Ecole.txt', 'README.md', 'zeta.txt']);
  });

  it('walks depth first into expanded folders only, with each row at its depth', () => {
    const rows = buildVisibleList(index, new Set(['b', 'b/deep', 'docs/nothing']), '');
    expect(rows.map((r) => `${r.depth}:${r.path}`)).toEqual([
      '0:a',
      '0:b',
      '1:b/deep',
      '2:b/deep/x.ts',
      '1:b/inner.md',
      '0:docs',
      '0:Alpha.md',
      '0:éclair.txt',
      '0:Ecole.txt',
      '0:README.md',
      '0:zeta.txt',
    ]);
    // A folder inside a closed one stays hidden even when it is expanded itself.
    expect(paths(buildVisibleList(index, new Set(['b/deep']), ''))).not.toContain('b/deep/x.ts');
  });

  it('filters files by path, in any case, flat and in tree order, each with its folder', () => {
    const rows = buildVisibleList(index, new Set(), '  READ ');
    expect(rows).toEqual([
      { path: 'a/readme.md', name: 'readme.md', dir: false, depth: 0, folder: 'a' },
      { path: 'docs/readme.md', name: 'readme.md', dir: false, depth: 0, folder: 'docs' },
      { path: 'README.md', name: 'README.md', dir: false, depth: 0, folder: '' },
    ]);
    expect(buildVisibleList(index, new Set(), 'deep')).toEqual([{ path: 'b/deep/x.ts', name: 'x.ts', dir: false, depth: 0, folder: 'b/deep' }]);
    expect(buildVisibleList(index, new Set(), 'nothing like it')).toEqual([]);
  });

  it('stops a filter at 500 files', () => {
    const many = indexTree(Array.from({ length: 1200 }, (_, i) => ({ path: `src/file${String(i).padStart(4, '0')}.ts`, dir: false })));
    const rows = buildVisibleList(many, new Set(), 'file');
    expect(rows).toHaveLength(FILTER_CAP);
    expect(rows[0].path).toBe('src/file0000.ts');
    expect(rows[FILTER_CAP - 1].path).toBe('src/file0499.ts');
  });

  it('makes up the folders of entries a capped listing left without theirs', () => {
    const cut = indexTree(entries('x/y/z.txt'));
    expect(paths(buildVisibleList(cut, new Set(['x', 'x/y']), ''))).toEqual(['x', 'x/y', 'x/y/z.txt']);
    // The made-up folders are not counted as files.
    expect(cut.fileCount).toBe(1);
    expect(index.fileCount).toBe(index.files.length);
  });
});

describe('the row window', () => {
  it.each([
    // scrollTop, viewport, count: start, end (10 rows of overscan either side)
    [0, 500, 1000, 0, 28],
    [2800, 500, 1000, 90, 128],
    [2800, 0, 1000, 90, 128],
    [0, 500, 5, 0, 5],
    [27_972, 28, 1000, 989, 1000],
  ])('at %i with %i px and %i rows builds [%i, %i)', (scrollTop, viewport, count, start, end) => {
    expect(rowWindow(scrollTop, viewport, count)).toEqual({ start, end });
  });

  it('scrolls just enough to show a row', () => {
    expect(scrollToShow(5, 0, 500)).toBeNull();
    expect(scrollToShow(20, 0, 500)).toBe(21 * 28 - 500);
    expect(scrollToShow(2, 280, 500)).toBe(56);
  });

  it('draws twelve loading bars of the fixed widths and indents', () => {
    expect(TREE_SKELETON.slice(0, 4)).toEqual([
      { width: 35, indent: 0 },
      { width: 64, indent: 14 },
      { width: 43, indent: 28 },
      { width: 72, indent: 0 },
    ]);
    expect(TREE_SKELETON).toHaveLength(12);
  });
});

describe('sameEntries', () => {
  it('tells a listing that changed from one that only arrived again', () => {
    expect(sameEntries(entries('a/', 'a/b'), entries('a/', 'a/b'))).toBe(true);
    expect(sameEntries(entries('a/', 'a/b'), entries('a/', 'a/c'))).toBe(false);
    expect(sameEntries(entries('a'), entries('a/'))).toBe(false);
  });
});

describe('sortNodes', () => {
  it('orders plain names exactly as the collator does', () => {
    const alphabet = 'aAbZz09.-';
    let seed = 7;
    const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
    const names = Array.from({ length: 400 }, () =>
      Array.from({ length: 1 + Math.floor(random() * 5) }, () => alphabet[Math.floor(random() * alphabet.length)]).join(''),
    );
    const nodes = names.map((name) => ({ path: name, name, dir: false, depth: 0 }));
    const collator = new Intl.Collator(undefined, { sensitivity: 'base' });
    const expected = [...names].sort((a, b) => collator.compare(a, b) || (a < b ? -1 : a > b ? 1 : 0));
    expect(sortNodes(nodes).map((n) => n.name)).toEqual(expected);
  });
});
