import type { RepoTab } from '../shell/repo-tab.svelte';
import type { TreeEntry } from '../shell/records';
import { changedFolders, changedPaths } from './changed-paths';
import { clickRow, treeKey, type TreeAction } from './tree-keys';
import { buildVisibleList, indexTree, sameEntries, type TreeIndex } from './visible-list';

/**
 * The tree pane's own state, which lasts as long as the view: the filter and
 * the keyboard cursor. What outlives the view (the selected file and the open
 * folders) is the tab's.
 */
export class FileTreeState {
  readonly tab: RepoTab;
  filter = $state('');
  cursor = $state<string | null>(null);
  /** A row the tree is to bring into view once it shows it. */
  reveal = $state<string | null>(null);

  // Every refresh brings a new listing, nearly always the same as the last:
  // sorting it again is left out then.
  #indexed: { entries: readonly TreeEntry[]; index: TreeIndex } | null = null;

  index = $derived.by(() => {
    const entries = this.tab.tree;
    if (this.#indexed && sameEntries(this.#indexed.entries, entries)) return this.#indexed.index;
    const index = indexTree(entries);
    this.#indexed = { entries, index };
    return index;
  });
  rows = $derived.by(() => buildVisibleList(this.index, this.tab.expanded, this.filter));
  changes = $derived.by(() => changedPaths(this.tab.status));
  changedFolders = $derived(changedFolders(this.changes.keys()));

  constructor(tab: RepoTab) {
    this.tab = tab;
  }

  /** Carries out a click or key; yields the row to bring into view, or null. */
  apply(action: TreeAction | null): number | null {
    if (!action) return null;
    this.cursor = action.cursor;
    if (action.expand !== undefined) this.tab.expanded.add(action.expand);
    if (action.collapse !== undefined) this.tab.expanded.delete(action.collapse);
    if (action.select !== undefined) this.tab.selectedFile = action.select;
    return action.index;
  }

  click(index: number): number | null {
    return this.apply(clickRow(this.rows, index, this.tab.expanded));
  }

  key(key: string): number | null {
    return this.apply(treeKey(key, this.rows, this.cursor, this.tab.selectedFile, this.tab.expanded));
  }

  /** Opens the tree down to a folder, shows it without a filter and puts the cursor on it. */
  revealFolder(folder: string): void {
    this.filter = '';
    this.tab.revealInTree(folder);
    this.tab.expanded.add(folder);
    this.cursor = this.reveal = folder;
  }
}
