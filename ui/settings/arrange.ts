export interface ArrangeList {
  key: 'sidebarSections' | 'toolbar' | 'columns';
  title: string;
  labels: Record<string, string>;
  /** An entry that cannot be hidden. */
  fixed?: string;
}

export const ARRANGE_LISTS: ArrangeList[] = [
  {
    key: 'sidebarSections',
    title: 'Sidebar sections',
    labels: { workspace: 'Changes & History', branches: 'Branches', remotes: 'Remotes', tags: 'Tags' },
  },
  {
    key: 'toolbar',
    title: 'Toolbar',
    labels: {
      branch: 'Current branch',
      create: 'New (branch, tag, file…)',
      search: 'Search',
      assistant: 'AI assistant',
      fetch: 'Fetch',
      pull: 'Pull',
      push: 'Push',
    },
  },
  {
    key: 'columns',
    title: 'History columns',
    labels: { graph: 'Graph', description: 'Description', author: 'Author', date: 'Date', hash: 'Commit' },
    fixed: 'description',
  },
];

/** How far the pointer moves before a press on a row becomes a drag. */
export const DRAG_THRESHOLD = 4;

/**
 * Where a dragged row lands: the place of the furthest row whose midpoint the
 * dragged row's midpoint has passed. `midpoints` are the rows' midpoints as
 * they lay when the drag began, in order.
 */
export function dropIndex(midpoints: number[], from: number, draggedMidpoint: number): number {
  let to = from;
  for (let i = from + 1; i < midpoints.length && draggedMidpoint > midpoints[i]; i++) to = i;
  for (let i = from - 1; i >= 0 && draggedMidpoint < midpoints[i]; i--) to = i;
  return to;
}

/** The list with one entry moved from one place to another. */
export function moveEntry<T>(list: T[], from: number, to: number): T[] {
  const next = [...list];
  const [entry] = next.splice(from, 1);
  next.splice(to, 0, entry);
  return next;
}

/** How far each row is pushed aside while another is dragged from `from` to `to`. */
export function makeRoomOffset(index: number, from: number, to: number, draggedHeight: number): number {
  if (from < to && index > from && index <= to) return -draggedHeight;
  if (to < from && index >= to && index < from) return draggedHeight;
  return 0;
}
