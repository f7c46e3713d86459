import { describe, expect, it } from 'vitest';
import { dropAt, type DragLayout } from './tab-drag';

// The strip, 0 to 400 pixels across and 6 to 38 down: tab 1 | group g (tabs 2 and 3, open) | tab 4 | group h (tab 5, folded).
const layout: DragLayout = {
  top: 6,
  bottom: 38,
  items: [
    { key: 'tab-1', groupId: null, span: { left: 0, right: 100 }, tabIds: [1] },
    { key: 'group-g', groupId: 'g', span: { left: 103, right: 260 }, tabIds: [2, 3], tabSpans: [{ left: 140, right: 200 }, { left: 200, right: 260 }] },
    { key: 'tab-4', groupId: null, span: { left: 263, right: 330 }, tabIds: [4] },
    { key: 'group-h', groupId: 'h', span: { left: 333, right: 400 }, tabIds: [5] },
  ],
};

describe('dropAt', () => {
  it.each([
    ['an ungrouped tab moved past a group block reorders the strip', { kind: 'item', key: 'tab-1' }, 310, 20, { kind: 'order', tabIds: [2, 3, 4, 1, 5] }],
    ['an ungrouped tab over a folded group joins it', { kind: 'item', key: 'tab-4' }, 360, 20, { kind: 'join', groupId: 'h', index: undefined }],
    ['within 12 pixels below the block still counts', { kind: 'item', key: 'tab-4' }, 360, 49, { kind: 'join', groupId: 'h', index: undefined }],
    ['further below it does not', { kind: 'item', key: 'tab-1' }, 380, 51, { kind: 'order', tabIds: [2, 3, 4, 5, 1] }],
    ['over an open group: at the count of its tabs left of the pointer', { kind: 'item', key: 'tab-4' }, 215, 20, { kind: 'join', groupId: 'g', index: 1 }],
    ['a grouped tab moved within its group reorders the group', { kind: 'grouped-tab', tabId: 2, groupId: 'g' }, 250, 20, { kind: 'order', tabIds: [1, 3, 2, 4, 5] }],
    ['a grouped tab dropped outside any group leaves it at that place', { kind: 'grouped-tab', tabId: 3, groupId: 'g' }, 50, 20, { kind: 'leave', index: 0 }],
    ['a grouped tab over another group moves there', { kind: 'grouped-tab', tabId: 3, groupId: 'g' }, 380, 20, { kind: 'join', groupId: 'h', index: undefined }],
  ] as const)('%s', (_name, subject, x, y, drop) => {
    expect(dropAt(layout, subject, x, y)?.drop).toEqual(drop);
  });

  it('slides the neighbours between the old and the new place aside by the dragged width', () => {
    expect(dropAt(layout, { kind: 'item', key: 'tab-1' }, 310, 20)?.shifts).toEqual({ 'group-g': -103, 'tab-4': -103 });
  });
});
