import type { TreeEntry } from '../shell/records';

export const ROW_HEIGHT = 28;
export const OVERSCAN = 10;
/** The most files a filter lists. */
export const FILTER_CAP = 500;
/** The tree's height before it has been measured. */
export const UNMEASURED_VIEWPORT = 500;

/** One entry of the project tree, with its name and depth worked out once. */
export interface TreeNode {
  readonly path: string;
  readonly name: string;
  readonly dir: boolean;
  readonly depth: number;
}

/** A row of the tree as drawn: filter results sit flat at depth 0 and name their folder. */
export interface VisibleRow {
  readonly path: string;
  readonly name: string;
  readonly dir: boolean;
  readonly depth: number;
  /** The folder shown after a filter result's name ("" at the root); null outside a filter. */
  readonly folder: string | null;
}

const collator = new Intl.Collator(undefined, { sensitivity: 'base' });

/**
 * Most names are plain letters, digits, dots and dashes, which the root
 * collation orders exactly as their lower-case code units: dash, dot, digits,
 * letters. Comparing those as strings is many times faster than asking the
 * collator, which a tree of 100,000 files notices. Locales that move plain
 * letters about (Danish "aa", say) always ask the collator.
 */
const PLAIN_NAME = /^[A-Za-z0-9.-]*$/;
const ROOT_ORDER = /^(?:en|und)\b/.test(collator.resolvedOptions().locale);

interface SortedNode {
  node: TreeNode;
  /** The name in lower case when the quick comparison applies to it, else null. */
  key: string | null;
}

function sortKey(node: TreeNode): SortedNode {
  return { node, key: ROOT_ORDER && PLAIN_NAME.test(node.name) ? node.name.toLowerCase() : null };
}

/** Folders first; then names in the locale's order, ignoring case and accents, with a fixed order for names it finds equal. */
function compareNodes(a: SortedNode, b: SortedNode): number {
  if (a.node.dir !== b.node.dir) return a.node.dir ? -1 : 1;
  const x = a.node.name;
  const y = b.node.name;
  let order: number;
  if (a.key !== null && b.key !== null) order = a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
  else order = collator.compare(x, y);
  return order || (x < y ? -1 : x > y ? 1 : 0);
}

/** `nodes` in display order. */
export function sortNodes(nodes: readonly TreeNode[]): TreeNode[] {
  return nodes
    .map(sortKey)
    .sort(compareNodes)
    .map((sorted) => sorted.node);
}

export function parentOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? '' : path.slice(0, slash);
}

function node(path: string, dir: boolean, slash: number): TreeNode {
  let depth = 0;
  for (let i = path.indexOf('/'); i >= 0 && i <= slash; i = path.indexOf('/', i + 1)) depth++;
  return { path, name: path.slice(slash + 1), dir, depth };
}

/**
 * The tree grouped by folder once, for every expansion and filter that
 * follows. A folder's children are sorted the first time they are shown, so
 * opening a tree of 100,000 files sorts only what its first screen lists; the
 * files in tree order, which a filter scans, are put together on first use.
 */
export class TreeIndex {
  readonly folders: ReadonlySet<string>;
  readonly fileCount: number;
  readonly #unsorted: ReadonlyMap<string, readonly TreeNode[]>;
  readonly #sorted = new Map<string, readonly TreeNode[]>();
  #inTreeOrder: { files: readonly TreeNode[]; lowerPaths: readonly string[] } | null = null;

  constructor(unsorted: ReadonlyMap<string, readonly TreeNode[]>, folders: ReadonlySet<string>, fileCount: number) {
    this.#unsorted = unsorted;
    this.folders = folders;
    this.fileCount = fileCount;
  }

  /** A folder's entries in display order ("" for the root). */
  childrenOf(folder: string): readonly TreeNode[] {
    let sorted = this.#sorted.get(folder);
    if (!sorted) {
      sorted = sortNodes(this.#unsorted.get(folder) ?? []);
      this.#sorted.set(folder, sorted);
    }
    return sorted;
  }

  /** Every file in tree order. */
  get files(): readonly TreeNode[] {
    return this.#treeOrder().files;
  }

  /** The paths of `files` in lower case, for a filter to scan. */
  get lowerPaths(): readonly string[] {
    return this.#treeOrder().lowerPaths;
  }

  #treeOrder(): { files: readonly TreeNode[]; lowerPaths: readonly string[] } {
    if (this.#inTreeOrder) return this.#inTreeOrder;
    const files: TreeNode[] = [];
    const stack: TreeNode[] = [...this.childrenOf('')].reverse();
    while (stack.length > 0) {
      const next = stack.pop()!;
      if (!next.dir) {
        files.push(next);
        continue;
      }
      const inside = this.childrenOf(next.path);
      for (let i = inside.length - 1; i >= 0; i--) stack.push(inside[i]);
    }
    this.#inTreeOrder = { files, lowerPaths: files.map((f) => f.path.toLowerCase()) };
    return this.#inTreeOrder;
  }
}

export function indexTree(entries: readonly TreeEntry[]): TreeIndex {
  const children = new Map<string, TreeNode[]>();
  const folders = new Set<string>();
  let fileCount = 0;
  const listOf = (parent: string): TreeNode[] => {
    let list = children.get(parent);
    if (!list) {
      children.set(parent, (list = []));
      // A listing cut at its cap may hold an entry without its folder: the folder is made up.
      if (parent !== '' && !folders.has(parent)) addFolder(parent);
    }
    return list;
  };
  const addFolder = (path: string) => {
    folders.add(path);
    const slash = path.lastIndexOf('/');
    listOf(slash < 0 ? '' : path.slice(0, slash)).push(node(path, true, slash));
  };
  // The walk lists a folder's entries together, so the last folder looked up is nearly always the next one's.
  let lastParent: string | null = null;
  let lastList: TreeNode[] = [];
  for (const { path, dir } of entries) {
    if (path === '' || (dir && folders.has(path))) continue;
    const slash = path.lastIndexOf('/');
    if (lastParent === null || slash !== lastParent.length || !path.startsWith(lastParent)) {
      lastParent = slash < 0 ? '' : path.slice(0, slash);
      lastList = listOf(lastParent);
    }
    if (dir) folders.add(path);
    else fileCount++;
    lastList.push(node(path, dir, slash));
  }
  return new TreeIndex(children, folders, fileCount);
}

/**
 * The rows the tree shows. Without a filter: the root's entries, each
 * expanded folder followed by its own, depth first. With one: at most
 * `FILTER_CAP` files whose path contains the trimmed text in any case, in
 * tree order, flat.
 */
export function buildVisibleList(index: TreeIndex, expanded: ReadonlySet<string>, filter: string): VisibleRow[] {
  const needle = filter.trim().toLowerCase();
  const rows: VisibleRow[] = [];
  if (needle !== '') {
    const { files, lowerPaths } = index;
    for (let i = 0; i < files.length && rows.length < FILTER_CAP; i++) {
      if (!lowerPaths[i].includes(needle)) continue;
      const file = files[i];
      rows.push({ path: file.path, name: file.name, dir: false, depth: 0, folder: parentOf(file.path) });
    }
    return rows;
  }
  const walk = (folder: string) => {
    for (const entry of index.childrenOf(folder)) {
      rows.push({ path: entry.path, name: entry.name, dir: entry.dir, depth: entry.depth, folder: null });
      if (entry.dir && expanded.has(entry.path)) walk(entry.path);
    }
  };
  walk('');
  return rows;
}

/** The index range [start, end) of rows to build: those in view and `OVERSCAN` either side. */
export function rowWindow(scrollTop: number, viewport: number, count: number): { start: number; end: number } {
  const height = viewport > 0 ? viewport : UNMEASURED_VIEWPORT;
  const start = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const end = Math.min(count, Math.ceil((scrollTop + height) / ROW_HEIGHT) + OVERSCAN);
  return { start, end: Math.max(start, end) };
}

/** The scroll offset that just shows row `index`, or null when it is in view already. */
export function scrollToShow(index: number, scrollTop: number, viewport: number): number | null {
  const top = index * ROW_HEIGHT;
  if (top < scrollTop) return top;
  const height = viewport > 0 ? viewport : UNMEASURED_VIEWPORT;
  if (top + ROW_HEIGHT > scrollTop + height) return top + ROW_HEIGHT - height;
  return null;
}

/** The bars standing in for the tree while it loads the first time: width in % and indent in pixels. */
export const TREE_SKELETON: readonly { width: number; indent: number }[] = Array.from({ length: 12 }, (_, i) => ({
  width: 35 + ((29 * i) % 50),
  indent: (i % 3) * 14,
}));

/** The indent of a row, in pixels. */
export function rowIndent(depth: number): number {
  return 8 + 14 * depth;
}

/** Whether two listings hold the same entries in the same order, so the sorted index can stay. */
export function sameEntries(a: readonly TreeEntry[], b: readonly TreeEntry[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i].path !== b[i].path || a[i].dir !== b[i].dir) return false;
  return true;
}
