export const OVERSCAN = 8;
export const UNMEASURED_VIEWPORT = 600;
export const DOUBLE_CLICK_MS = 400;
/** How long a list must go without scrolling before its rows are put back in document order. */
export const STILL_MS = 100;

export interface RowRange {
  start: number;
  end: number;
}

/** The index range [start, end) of rows to build for a scroll position, with `overscan` rows either side. */
export function visibleRange(scrollTop: number, viewport: number, rowHeight: number, count: number, overscan = OVERSCAN): RowRange {
  const height = viewport > 0 ? viewport : UNMEASURED_VIEWPORT;
  const start = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const end = Math.min(count, Math.ceil((scrollTop + height) / rowHeight) + overscan);
  return { start, end: Math.max(start, end) };
}

/** The most rows a range can hold for a view `viewport` pixels high: the slots rows are built in. */
export function slotCount(viewport: number, rowHeight: number): number {
  const height = viewport > 0 ? viewport : UNMEASURED_VIEWPORT;
  return Math.ceil(height / rowHeight) + 1 + 2 * OVERSCAN;
}

/**
 * A built row: the slot it occupies and the commit index it shows. A parked
 * slot is one the range does not need: its element is kept, hidden and no
 * longer a row of the list, to show a row again when the range grows.
 */
export interface RowSlot {
  slot: number;
  index: number;
  parked?: true;
}

/**
 * Places the rows of `full` in slots (index mod `slots`). A row that stays keeps
 * its record; a slot whose row left takes the row that arrives in it, at once
 * when that row is in `eager` and otherwise on a later call, so a scroll can
 * paint the rows coming into view first and fill the overscan a frame later.
 * Until then such a slot still shows the row that left it, outside `full`.
 *
 * Rows are re-used rather than rebuilt, so a scroll only rewrites the rows that
 * change. A slot the range does not need (near either end, or when the range is
 * a row shorter at this scroll position) is parked rather than taken down and
 * built again a step later. Moving a row in the document costs as much as
 * building it, so while scrolling (`inIndexOrder` false) the slots keep their
 * previous order, new slots going last; once the list is still they are put in
 * index order again.
 */
export function assignSlots(previous: readonly RowSlot[], full: RowRange, eager: RowRange, slots: number, inIndexOrder: boolean): RowSlot[] {
  const held: (RowSlot | undefined)[] = new Array(slots);
  for (const row of previous) if (row.slot < slots) held[row.slot] = row;
  const placed: (RowSlot | undefined)[] = new Array(slots);
  const arrived: RowSlot[] = [];
  for (let index = full.start; index < full.end; index++) {
    const slot = index % slots;
    const old = held[slot];
    const deferred = index < eager.start || index >= eager.end;
    placed[slot] = old && !old.parked && (old.index === index || deferred) ? old : { slot, index };
    if (!old) arrived.push(placed[slot]);
  }
  for (let slot = 0; slot < slots; slot++) {
    const old = held[slot];
    if (old && !placed[slot]) placed[slot] = old.parked ? old : { slot, index: old.index, parked: true };
  }
  if (inIndexOrder) return placed.filter((row) => row !== undefined).sort((a, b) => a.index - b.index);
  const kept: RowSlot[] = [];
  for (const row of previous) if (row.slot < slots) kept.push(placed[row.slot]!);
  return kept.concat(arrived);
}

/** Whether the rows are in the order of the indexes they show. */
export function inIndexOrder(rows: readonly RowSlot[]): boolean {
  for (let i = 1; i < rows.length; i++) if (rows[i].index < rows[i - 1].index) return false;
  return true;
}

/** The scrollTop that just shows a row after a key press, or null when it already shows. */
export function scrollToShow(index: number, rowHeight: number, scrollTop: number, viewport: number): number | null {
  const top = index * rowHeight;
  if (top < scrollTop) return top;
  if (top + rowHeight > scrollTop + viewport) return top + rowHeight - viewport;
  return null;
}

/** The scrollTop that puts an off-screen row a third of the way down, or null when it shows. */
export function scrollToThird(index: number, rowHeight: number, scrollTop: number, viewport: number): number | null {
  const top = index * rowHeight;
  if (top >= scrollTop && top + rowHeight <= scrollTop + viewport) return null;
  return Math.max(0, top - viewport / 3);
}

/**
 * The scrollTop that keeps a row in view after the list's viewport shrank from
 * `before` to `after` pixels at its bottom edge (the details opened below it, a
 * banner appeared above the views), or null when nothing needs to move. Only a
 * row that showed, at least in part, and that the new bottom edge cuts off is
 * kept: it moves up as little as it can to show in full.
 */
export function keepRowOnShrink(index: number, rowHeight: number, scrollTop: number, before: number, after: number): number | null {
  if (before <= 0 || after <= 0 || after >= before) return null;
  const top = index * rowHeight;
  const bottom = top + rowHeight;
  const showed = bottom > scrollTop && top < scrollTop + before;
  if (!showed || bottom <= scrollTop + after) return null;
  // A view lower than a row shows the row's top.
  return rowHeight > after ? top : bottom - after;
}

/** How far the splitter between the list and the details reaches over the list's bottom edge. */
export const SPLITTER_OVERLAP = 2;

/**
 * Whether a row whose bottom edge is at `rowBottom` (in the same coordinates as
 * `viewTop`) still shows, where it is, once the details open below the list:
 * the list then keeps `share` of the view's height.
 */
export function staysAboveDetails(rowBottom: number, viewTop: number, viewHeight: number, share: number): boolean {
  return rowBottom <= viewTop + share * viewHeight - SPLITTER_OVERLAP;
}

/** A subject cut for a menu header. */
export function shortSubject(subject: string): string {
  return subject.length > 42 ? `${subject.slice(0, 40)}\u2026` : subject;
}

const IMAGE_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp', 'ico', 'avif', 'tif', 'tiff', 'svg']);

export function isImagePath(path: string): boolean {
  const dot = path.lastIndexOf('.');
  return dot >= 0 && IMAGE_EXTENSIONS.has(path.slice(dot + 1).toLowerCase());
}

/** Blob names for the two sides of an image in a commit; null where a side does not exist. */
export function imageBlobSpecs(
  hash: string,
  file: { path: string; oldPath: string | null; status: string },
  hasParent: boolean,
): { before: string | null; after: string | null } {
  return {
    before: file.status === 'added' || !hasParent ? null : `${hash}^:${file.oldPath ?? file.path}`,
    after: file.status === 'deleted' ? null : `${hash}:${file.path}`,
  };
}

export const SPLIT_BELOW = { min: 0.2, max: 0.8 };
export const SPLIT_SIDE = { min: 0.35, max: 0.78 };
/** The details go to the right only in a view at least this wide. */
export const SIDE_DETAILS_MIN = 1000;

/** The list's share of the view while its splitter is dragged. */
export function splitShare(pointer: number, start: number, size: number, range: { min: number; max: number }): number {
  if (size <= 0) return range.min;
  return Math.min(range.max, Math.max(range.min, (pointer - start) / size));
}
