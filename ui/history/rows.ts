export const OVERSCAN = 8;
export const UNMEASURED_VIEWPORT = 600;
export const DOUBLE_CLICK_MS = 400;

/** The index range [start, end) of rows to build for a scroll position. */
export function visibleRange(scrollTop: number, viewport: number, rowHeight: number, count: number): { start: number; end: number } {
  const height = viewport > 0 ? viewport : UNMEASURED_VIEWPORT;
  const start = Math.max(0, Math.floor(scrollTop / rowHeight) - OVERSCAN);
  const end = Math.min(count, Math.ceil((scrollTop + height) / rowHeight) + OVERSCAN);
  return { start, end: Math.max(start, end) };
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
