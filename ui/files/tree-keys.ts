import { parentOf, type VisibleRow } from './visible-list';

/** What a click or a key does to the tree: where the cursor goes, and what it opens, closes or selects. */
export interface TreeAction {
  cursor: string;
  /** The row to bring into view. */
  index: number;
  select?: string;
  expand?: string;
  collapse?: string;
}

/** A click on a row: the cursor moves there; a folder opens or closes, a file is selected. */
export function clickRow(rows: readonly VisibleRow[], index: number, expanded: ReadonlySet<string>): TreeAction | null {
  const row = rows[index];
  if (!row) return null;
  if (!row.dir) return { cursor: row.path, index, select: row.path };
  return expanded.has(row.path) ? { cursor: row.path, index, collapse: row.path } : { cursor: row.path, index, expand: row.path };
}

/**
 * A key pressed while the tree has the focus, or null when the tree leaves
 * the key alone. Without a cursor the arrows start from the selected file's
 * row, or from before the first row.
 */
export function treeKey(
  key: string,
  rows: readonly VisibleRow[],
  cursor: string | null,
  selected: string | null,
  expanded: ReadonlySet<string>,
): TreeAction | null {
  if (rows.length === 0) return null;
  let at = cursor === null ? -1 : rows.findIndex((r) => r.path === cursor);
  if (at < 0 && selected !== null) at = rows.findIndex((r) => r.path === selected);

  if (key === 'ArrowDown' || key === 'ArrowUp') {
    const next = at < 0 ? 0 : Math.min(rows.length - 1, Math.max(0, at + (key === 'ArrowDown' ? 1 : -1)));
    const row = rows[next];
    return row.dir ? { cursor: row.path, index: next } : { cursor: row.path, index: next, select: row.path };
  }
  if (at < 0) return null;
  const row = rows[at];
  if (key === 'Enter') return clickRow(rows, at, expanded);
  if (key === 'ArrowRight') {
    return row.dir && !expanded.has(row.path) ? { cursor: row.path, index: at, expand: row.path } : null;
  }
  if (key === 'ArrowLeft') {
    if (row.dir && expanded.has(row.path)) return { cursor: row.path, index: at, collapse: row.path };
    const parent = parentOf(row.path);
    const index = parent === '' ? -1 : rows.findIndex((r) => r.path === parent);
    return index < 0 ? null : { cursor: parent, index };
  }
  return null;
}
