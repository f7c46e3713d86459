import { describe, expect, it } from 'vitest';
import { nextColor, placeIndex, stepStops, stepTarget, stripItems, syncedPaths, tabBlocks, type GroupedTab } from './tab-groups';

/** Tabs from a picture: one letter per tab, "." for ungrouped; ids count from 1. */
const tabs = (picture: string): GroupedTab[] =>
  [...picture].map((c, i) => ({ id: i + 1, groupId: c === '.' ? null : c }));

describe('tabBlocks', () => {
  it('keys runs of one group by the group, and runs of ungrouped tabs by their first tab', () => {
    expect(tabBlocks(tabs('..aab.a'))).toEqual([
      { key: 'loose-1', groupId: null, tabIds: [1, 2] },
      { key: 'a', groupId: 'a', tabIds: [3, 4] },
      { key: 'b', groupId: 'b', tabIds: [5] },
      { key: 'loose-6', groupId: null, tabIds: [6] },
      { key: 'a', groupId: 'a', tabIds: [7] },
    ]);
  });

  it('draws a group once in the strip, where its first tab stands, with all of its tabs', () => {
    expect(stripItems(tabs('.a.a')).map((i) => (i.kind === 'tab' ? i.tab.id : i.tabs.map((t) => t.id)))).toEqual([1, [2, 4], 3]);
  });
});

describe('stepping', () => {
  // Tabs 1 . | 2 3 4 in group a | 5 . ; the focus of a is remembered as 3.
  const row = tabs('.aaa.');
  const focus = (id: string) => (id === 'a' ? 3 : null);

  it.each([
    ['a folded group is one stop, at its focus tab', null, 1, 1, 3],
    ['past the folded group in one step', null, 3, 1, 5],
    ['back onto it from the right', null, 5, -1, 3],
    ['wraps around', null, 5, 1, 1],
    ['each tab of the open group is a stop', 'a', 2, 1, 3],
    ['the open group walked to its end', 'a', 4, 1, 5],
  ] as const)('%s', (_name, openGroup, active, step, expected) => {
    expect(stepTarget(stepStops(row, openGroup, focus), active, step)).toBe(expected);
  });

  it('counts an active tab that is no stop as position -1, and does nothing when the target is the active tab', () => {
    const stops = stepStops(row, null, focus);
    expect(stops).toEqual([1, 3, 5]);
    expect(stepTarget(stops, 2, 1)).toBe(1);
    expect(stepTarget([7], 7, 1)).toBeNull();
  });
});

describe('placeIndex', () => {
  it.each([
    ['into a group with tabs: right after its last tab', '.aa..', 4, 'a', undefined, 3],
    ['into a group with an index: at its first position plus the index', '.aaa.', 5, 'a', 1, 2],
    ['into a group with an index past its end: right after its last tab', '.aa..', 5, 'a', 9, 3],
    ['into a group with no tabs: at the old index', '..a', 2, 'b', undefined, 1],
    ['out of a group with an index', '.aa..', 2, null, 4, 4],
    ['out of a group without one: after the group, so it leaves the block', '.aaa.', 2, null, undefined, 3],
    ['out of a group as its last tab: at the old index', '.aa.', 3, null, undefined, 2],
    ['an index past the list is clamped', '..', 1, null, 8, 1],
  ] as const)('%s', (_name, picture, tabId, groupId, index, expected) => {
    expect(placeIndex(tabs(picture), tabId, groupId, index)).toBe(expected);
  });
});

describe('syncedPaths and nextColor', () => {
  it('puts the open tabs first, in tab order, then the other remembered paths', () => {
    expect(syncedPaths(['/c', '/a'], ['/a', '/b', '/c', '/d'])).toEqual(['/c', '/a', '/b', '/d']);
  });

  it('offers the first unused colour, and violet again for the ninth group', () => {
    const colours = ['violet', 'green', 'orange', 'blue', 'rose', 'yellow', 'cyan', 'grey'];
    expect(nextColor([{ color: 'violet' }, { color: 'orange' }])).toBe('green');
    expect(nextColor(colours.map((color) => ({ color })))).toBe('violet');
    expect(nextColor(colours.slice(1).map((color) => ({ color })))).toBe('violet');
    // Nine groups using all colours: the tenth gets the colour at index 9 mod 8.
    expect(nextColor([...colours, 'violet'].map((color) => ({ color })))).toBe('green');
  });
});
