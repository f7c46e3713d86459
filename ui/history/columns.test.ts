import { describe, expect, it } from 'vitest';
import type { ColumnId } from '../shell/settings';
import { layoutColumns } from './columns';

const ALL = (['graph', 'description', 'author', 'date', 'hash'] as ColumnId[]).map((id) => ({ id, visible: true }));
const GRAPH = 60;

describe('layoutColumns', () => {
  it.each([
    // width, details right, expected columns, description width
    [1360, false, ['graph', 'description', 'author', 'date', 'hash'], 1360 - 16 - 60 - 190 - 130 - 88],
    [900, false, ['graph', 'description', 'author', 'date', 'hash'], 900 - 16 - 60 - 150 - 104 - 76],
    [1200, true, ['graph', 'description', 'author', 'date', 'hash'], 1200 - 16 - 60 - 150 - 104 - 76],
    [640, false, ['graph', 'description', 'author', 'date'], 640 - 16 - 60 - 150 - 104],
    [560, false, ['graph', 'description', 'author'], 560 - 16 - 60 - 150],
    [400, false, ['graph', 'description'], 400 - 16 - 60],
  ])('at %i px (right: %s)', (width, right, columns, description) => {
    const layout = layoutColumns(width, ALL, GRAPH, right);
    expect(layout.columns).toEqual(columns);
    expect(layout.widths.description).toBe(description);
  });

  it('keeps the setting order and hidden columns hidden', () => {
    const order = [ALL[4], ALL[1], { id: 'author' as ColumnId, visible: false }];
    expect(layoutColumns(1360, order, GRAPH, false).columns).toEqual(['hash', 'description']);
  });

  it.each([
    [379, 1, 120],
    [380, 2, 120],
    [480, 2, 170],
    [560, 3, 170],
    [800, 4, 170],
  ])('a description of %i px shows %i badges of at most %i px', (description, max, badge) => {
    const layout = layoutColumns(description + 16, [{ id: 'description', visible: true }], 0, false);
    expect([layout.maxBadges, layout.badgeWidth]).toEqual([max, badge]);
  });
});
