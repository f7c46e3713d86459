import { describe, expect, it } from 'vitest';
import { clickRow, treeKey } from './tree-keys';
import { buildVisibleList, indexTree } from './visible-list';

const index = indexTree([
  { path: 'docs', dir: true },
  { path: 'docs/guide.md', dir: false },
  { path: 'src', dir: true },
  { path: 'README.md', dir: false },
]);
const rows = (expanded: string[]) => buildVisibleList(index, new Set(expanded), '');

describe('treeKey', () => {
  it.each([
    // key, expanded, cursor, selected: the action
    ['ArrowDown', [], null, null, { cursor: 'docs', index: 0 }],
    ['ArrowDown', [], null, 'README.md', { cursor: 'README.md', index: 2, select: 'README.md' }],
    ['ArrowDown', ['docs'], 'docs', null, { cursor: 'docs/guide.md', index: 1, select: 'docs/guide.md' }],
    ['ArrowUp', ['docs'], 'docs/guide.md', null, { cursor: 'docs', index: 0 }],
    ['ArrowUp', [], 'docs', null, { cursor: 'docs', index: 0 }],
    ['ArrowDown', [], 'README.md', null, { cursor: 'README.md', index: 2, select: 'README.md' }],
    ['ArrowRight', [], 'src', null, { cursor: 'src', index: 1, expand: 'src' }],
    ['ArrowRight', ['docs'], 'docs', null, null],
    ['ArrowRight', [], 'README.md', null, null],
    ['ArrowLeft', ['docs'], 'docs/guide.md', null, { cursor: 'docs', index: 0 }],
    ['ArrowLeft', ['docs'], 'docs', null, { cursor: 'docs', index: 0, collapse: 'docs' }],
    ['ArrowLeft', [], 'README.md', null, null],
    ['Enter', [], 'docs', null, { cursor: 'docs', index: 0, expand: 'docs' }],
    ['Enter', ['docs'], 'docs', null, { cursor: 'docs', index: 0, collapse: 'docs' }],
    ['Enter', [], 'README.md', null, { cursor: 'README.md', index: 2, select: 'README.md' }],
    ['Enter', [], null, null, null],
    ['Home', [], 'docs', null, null],
  ])('%s with %j open, cursor %s, selected %s', (key, expanded, cursor, selected, action) => {
    expect(treeKey(key, rows(expanded), cursor, selected, new Set(expanded))).toEqual(action);
  });

  it('walks a file to its folder and then closes the folder', () => {
    const open = new Set(['docs']);
    const first = treeKey('ArrowLeft', rows(['docs']), 'docs/guide.md', 'docs/guide.md', open);
    expect(first).toEqual({ cursor: 'docs', index: 0 });
    expect(treeKey('ArrowLeft', rows(['docs']), first!.cursor, 'docs/guide.md', open)).toMatchObject({ collapse: 'docs' });
  });

  it('a click toggles a folder and selects a file', () => {
    expect(clickRow(rows([]), 1, new Set())).toEqual({ cursor: 'src', index: 1, expand: 'src' });
    expect(clickRow(rows([]), 2, new Set())).toEqual({ cursor: 'README.md', index: 2, select: 'README.md' });
  });
});
