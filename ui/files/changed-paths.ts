import type { StatusEntry } from '../shell/records';

/**
 * The status entry that stands for each changed path. A file can be both
 * staged and changed again: its unstaged (or conflicted) entry wins, since
 * that is what the working tree shows.
 */
export function changedPaths(status: readonly StatusEntry[]): Map<string, StatusEntry> {
  const map = new Map<string, StatusEntry>();
  for (const entry of status) {
    if (!map.has(entry.path) || !entry.staged || entry.status === 'conflicted') map.set(entry.path, entry);
  }
  return map;
}

/** Every folder above a changed path, which the tree marks as holding changes. */
export function changedFolders(paths: Iterable<string>): Set<string> {
  const folders = new Set<string>();
  for (const path of paths) {
    for (let slash = path.lastIndexOf('/'); slash > 0; slash = path.lastIndexOf('/', slash - 1)) {
      const folder = path.slice(0, slash);
      // Its own ancestors were added with it.
      if (folders.has(folder)) break;
      folders.add(folder);
    }
  }
  return folders;
}
