/**
 * Where a tab or a group block dragged along the strip would land: a new tab
 * order, a group to join, or a place outside the tab's group. Works on the
 * strip's geometry as measured when the drag began.
 */

export interface Span {
  left: number;
  right: number;
}

export interface DragItem {
  key: string;
  groupId: string | null;
  span: Span;
  /** The item's tabs in tab order. */
  tabIds: number[];
  /** Each tab's span, for an open group; a folded group hides its tabs. */
  tabSpans?: Span[];
}

export interface DragLayout {
  items: DragItem[];
  /** The vertical extent of the strip's blocks. */
  top: number;
  bottom: number;
}

/** What is being dragged: a whole strip item (ungrouped tab or group block), or a tab of the open group. */
export type DragSubject = { kind: 'item'; key: string } | { kind: 'grouped-tab'; tabId: number; groupId: string };

export type Drop =
  | { kind: 'order'; tabIds: number[] }
  | { kind: 'join'; groupId: string; index?: number }
  | { kind: 'leave'; index: number };

export interface DragOutcome {
  drop: Drop;
  /** The group block marked as the drop target, by key. */
  target: string | null;
  /** How far each neighbour slides aside, by item key or "tab-" + tab id. */
  shifts: Record<string, number>;
}

/** Pixels of movement before a press becomes a drag. */
export const DRAG_THRESHOLD = 4;
/** How far above or below a group block the pointer may be and still target it. */
const TARGET_SLACK = 12;
const GAP = 3;

const centre = (s: Span) => (s.left + s.right) / 2;

function over(layout: DragLayout, span: Span, x: number, y: number): boolean {
  return x >= span.left && x <= span.right && y >= layout.top - TARGET_SLACK && y <= layout.bottom + TARGET_SLACK;
}

/** Moves `list[from]` into the slot given by how many of the others have their centre left of `x`; with slide distances. */
function reorder<T>(list: readonly T[], from: number, spanOf: (t: T) => Span, keyOf: (t: T) => string, x: number) {
  const others = list.filter((_, i) => i !== from);
  const slot = others.filter((t) => centre(spanOf(t)) < x).length;
  const order = [...others];
  order.splice(slot, 0, list[from]);
  const draggedSpan = spanOf(list[from]);
  const width = draggedSpan.right - draggedSpan.left + GAP;
  const shifts: Record<string, number> = {};
  if (slot > from) for (let i = from + 1; i <= slot; i++) shifts[keyOf(list[i])] = -width;
  if (slot < from) for (let i = slot; i < from; i++) shifts[keyOf(list[i])] = width;
  return { order, shifts };
}

export function dropAt(layout: DragLayout, subject: DragSubject, x: number, y: number): DragOutcome | null {
  const { items } = layout;
  const targetGroup = (except: string | null) =>
    items.find((i) => i.groupId !== null && i.groupId !== except && over(layout, i.span, x, y)) ?? null;
  const joinIndex = (item: DragItem, tabId: number | null) =>
    item.tabSpans ? item.tabSpans.filter((s, i) => item.tabIds[i] !== tabId && centre(s) < x).length : undefined;

  if (subject.kind === 'item') {
    const from = items.findIndex((i) => i.key === subject.key);
    if (from < 0) return null;
    const dragged = items[from];
    if (dragged.groupId === null) {
      const target = targetGroup(null);
      if (target) return { drop: { kind: 'join', groupId: target.groupId!, index: joinIndex(target, null) }, target: target.key, shifts: {} };
    }
    const { order, shifts } = reorder(items, from, (i) => i.span, (i) => i.key, x);
    return { drop: { kind: 'order', tabIds: order.flatMap((i) => i.tabIds) }, target: null, shifts };
  }

  const own = items.find((i) => i.groupId === subject.groupId);
  if (!own) return null;
  const target = targetGroup(subject.groupId);
  if (target) {
    return { drop: { kind: 'join', groupId: target.groupId!, index: joinIndex(target, subject.tabId) }, target: target.key, shifts: {} };
  }
  if (over(layout, own.span, x, y) && own.tabSpans) {
    const tabs = own.tabIds.map((id, i) => ({ id, span: own.tabSpans![i] }));
    const from = tabs.findIndex((t) => t.id === subject.tabId);
    const { order, shifts } = reorder(tabs, from, (t) => t.span, (t) => `tab-${t.id}`, x);
    const groupOrder = order.map((t) => t.id);
    return { drop: { kind: 'order', tabIds: items.flatMap((i) => (i === own ? groupOrder : i.tabIds)) }, target: null, shifts };
  }
  let index = 0;
  for (const item of items) {
    if (item.tabSpans) index += item.tabSpans.filter((s, i) => item.tabIds[i] !== subject.tabId && centre(s) < x).length;
    else if (centre(item.span) < x) index += item.tabIds.filter((id) => id !== subject.tabId).length;
  }
  return { drop: { kind: 'leave', index }, target: null, shifts: {} };
}
