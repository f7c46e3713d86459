/**
 * The pure rules behind tab groups: how tabs form blocks, where a placed tab
 * lands, which tabs keyboard stepping visits, and how a group's path list and
 * colour follow from the tabs. `AppState` applies them to its tabs and groups.
 */

export type GroupColor = 'violet' | 'green' | 'orange' | 'blue' | 'rose' | 'yellow' | 'cyan' | 'grey';

export interface TabGroup {
  id: string;
  name: string;
  color: GroupColor;
  paths: string[];
}

/** Group colours in the order new groups take them. */
export const GROUP_COLORS: readonly { id: GroupColor; label: string; css: string }[] = [
  { id: 'violet', label: 'Violet', css: 'oklch(0.72 0.19 300)' },
  { id: 'green', label: 'Green', css: 'oklch(0.76 0.16 150)' },
  { id: 'orange', label: 'Orange', css: 'oklch(0.76 0.16 55)' },
  { id: 'blue', label: 'Blue', css: 'oklch(0.72 0.15 250)' },
  { id: 'rose', label: 'Rose', css: 'oklch(0.72 0.19 10)' },
  { id: 'yellow', label: 'Yellow', css: 'oklch(0.84 0.15 90)' },
  { id: 'cyan', label: 'Cyan', css: 'oklch(0.8 0.12 195)' },
  { id: 'grey', label: 'Grey', css: 'oklch(0.7 0.02 300)' },
];

/** The swatch menu's order, which reads round the colour wheel rather than in the order groups take colours. */
export const SWATCH_ORDER: readonly GroupColor[] = ['violet', 'blue', 'cyan', 'green', 'yellow', 'orange', 'rose', 'grey'];

export function groupColorCss(color: string): string {
  return (GROUP_COLORS.find((c) => c.id === color) ?? GROUP_COLORS[0]).css;
}

/** A group's name as the window shows it. */
export function groupTitle(group: { name: string }): string {
  return group.name || 'Untitled group';
}

/** "{n} repository" or "{n} repositories". */
export function repositoryCount(n: number): string {
  return `${n} repositor${n === 1 ? 'y' : 'ies'}`;
}

/** What the group rules need of a tab. */
export interface GroupedTab {
  id: number;
  groupId: string | null;
}

export interface Block {
  /** The group id, or "loose-" and the id of the run's first tab. */
  key: string;
  groupId: string | null;
  tabIds: number[];
}

/** Maximal runs of adjacent tabs in one group, and of adjacent ungrouped tabs. */
export function tabBlocks(tabs: readonly GroupedTab[]): Block[] {
  const blocks: Block[] = [];
  for (const tab of tabs) {
    const last = blocks[blocks.length - 1];
    if (last && last.groupId === tab.groupId) last.tabIds.push(tab.id);
    else blocks.push({ key: tab.groupId ?? `loose-${tab.id}`, groupId: tab.groupId, tabIds: [tab.id] });
  }
  return blocks;
}

/** The block a tab stands in. */
export function blockOf(blocks: readonly Block[], tabId: number): Block | null {
  return blocks.find((b) => b.tabIds.includes(tabId)) ?? null;
}

/** A group's focus tab: the remembered one while it is still in the group, else the group's first tab. */
export function focusTabOf(tabs: readonly GroupedTab[], groupId: string, remembered: number | undefined): number | null {
  const members = tabs.filter((t) => t.groupId === groupId);
  if (remembered !== undefined && members.some((t) => t.id === remembered)) return remembered;
  return members[0]?.id ?? null;
}

/**
 * The stops of tab stepping: every ungrouped tab, every tab of the open group,
 * and each other group once, as its focus tab, where its first tab stands.
 */
export function stepStops(
  tabs: readonly GroupedTab[],
  openGroupId: string | null,
  focusOf: (groupId: string) => number | null,
): number[] {
  const stops: number[] = [];
  const seen = new Set<string>();
  for (const tab of tabs) {
    if (tab.groupId === null || tab.groupId === openGroupId) stops.push(tab.id);
    else if (!seen.has(tab.groupId)) {
      seen.add(tab.groupId);
      const focus = focusOf(tab.groupId);
      if (focus !== null) stops.push(focus);
    }
  }
  return stops;
}

/** The stop `step` places from the active tab, wrapping; the active tab counts as −1 when it is no stop. */
export function stepTarget(stops: readonly number[], activeId: number, step: number): number | null {
  const n = stops.length;
  if (n === 0) return null;
  const at = stops.indexOf(activeId);
  const target = stops[((((at + step) % n) + n) % n)];
  return target === activeId ? null : target;
}

/**
 * Where a tab lands when it is placed in a group (or in none): its index in the
 * list with the tab taken out, by the placing rule.
 */
export function placeIndex(tabs: readonly GroupedTab[], tabId: number, groupId: string | null, index?: number): number {
  const oldIndex = tabs.findIndex((t) => t.id === tabId);
  const oldGroup = oldIndex >= 0 ? tabs[oldIndex].groupId : null;
  const rest = tabs.filter((t) => t.id !== tabId);
  const firstOf = (id: string) => rest.findIndex((t) => t.groupId === id);
  const lastOf = (id: string) => {
    for (let i = rest.length - 1; i >= 0; i--) if (rest[i].groupId === id) return i;
    return -1;
  };
  let at: number;
  if (groupId !== null) {
    const first = firstOf(groupId);
    if (first >= 0) {
      const afterLast = lastOf(groupId) + 1;
      at = index === undefined ? afterLast : Math.min(first + index, afterLast);
    } else {
      at = oldIndex;
    }
  } else if (index !== undefined) {
    at = index;
  } else {
    const lastRemaining = oldGroup === null ? -1 : lastOf(oldGroup);
    at = lastRemaining >= oldIndex ? lastRemaining + 1 : oldIndex;
  }
  return Math.min(Math.max(at, 0), rest.length);
}

/** A group's paths: its open tabs' repositories in tab order, then its other remembered paths. */
export function syncedPaths(openPaths: readonly string[], remembered: readonly string[]): string[] {
  return uniquePaths([...openPaths, ...remembered]);
}

export function uniquePaths(paths: readonly string[]): string[] {
  return [...new Set(paths)];
}

/** The first colour no group uses, or else the colour at the group count modulo the palette. */
export function nextColor(groups: readonly { color: string }[]): GroupColor {
  const used = new Set(groups.map((g) => g.color));
  const free = GROUP_COLORS.find((c) => !used.has(c.id));
  return free ? free.id : GROUP_COLORS[groups.length % GROUP_COLORS.length].id;
}

/** "g", the time in base 36, then four random base-36 characters. */
export function newGroupId(now: number = Date.now(), random: () => number = Math.random): string {
  let tail = '';
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `g${now.toString(36)}${tail}`;
}

/** One item of the tab strip: an ungrouped tab, or a group with all of its tabs. */
export type StripItem<T extends GroupedTab> =
  | { kind: 'tab'; key: string; tab: T }
  | { kind: 'group'; key: string; groupId: string; tabs: T[] };

/**
 * The strip's items in tab order: each ungrouped tab on its own, and each group
 * where its first tab stands, gathering its later tabs wherever they stand.
 */
export function stripItems<T extends GroupedTab>(tabs: readonly T[]): StripItem<T>[] {
  const items: StripItem<T>[] = [];
  const groups = new Map<string, T[]>();
  for (const tab of tabs) {
    if (tab.groupId === null) {
      items.push({ kind: 'tab', key: `tab-${tab.id}`, tab });
      continue;
    }
    const members = groups.get(tab.groupId);
    if (members) members.push(tab);
    else {
      const fresh = [tab];
      groups.set(tab.groupId, fresh);
      items.push({ kind: 'group', key: `group-${tab.groupId}`, groupId: tab.groupId, tabs: fresh });
    }
  }
  return items;
}
