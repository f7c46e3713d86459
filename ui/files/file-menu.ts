import type { MenuItem } from '../shell/chrome-state.svelte';
import type { StatusEntry } from '../shell/records';
import { folderFor, type FileDialogs, type TreeTarget } from './file-dialogs';

export interface FileMenuActions extends Pick<FileDialogs, 'newFile' | 'newFolder' | 'rename' | 'trash'> {
  showChanges(entry: StatusEntry): void;
  copyPath(path: string): void;
}

/** The tree's context menu, for a row or (with no target) for the root. */
export function fileMenuItems(target: TreeTarget | null, change: StatusEntry | undefined, run: FileMenuActions): MenuItem[] {
  if (target === null) {
    return [
      { label: 'New file\u2026', icon: 'file', run: () => void run.newFile(null) },
      { label: 'New folder\u2026', icon: 'folderClosed', run: () => void run.newFolder(null) },
    ];
  }
  const folder = folderFor(target);
  const items: MenuItem[] = [
    { kind: 'header', label: target.path.slice(target.path.lastIndexOf('/') + 1) },
    { label: 'New file\u2026', icon: 'file', run: () => void run.newFile(folder) },
    { label: 'New folder\u2026', icon: 'folderClosed', run: () => void run.newFolder(folder) },
    { kind: 'separator' },
  ];
  if (change) items.push({ label: 'Show changes', icon: 'changes', run: () => run.showChanges(change) });
  items.push(
    { label: 'Copy path', icon: 'copy', run: () => run.copyPath(target.path) },
    { label: 'Rename\u2026', run: () => void run.rename(target) },
    { kind: 'separator' },
    { label: 'Move to trash', icon: 'trash', danger: true, run: () => void run.trash(target) },
  );
  return items;
}
