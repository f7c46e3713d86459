import type { ChangeStatus } from '../shell/records';

/** Git's one-letter status codes, their labels and colour roles. */
export const STATUS_BADGES: Record<ChangeStatus, { letter: string; label: string; color: string }> = {
  added: { letter: 'A', label: 'Added', color: 'var(--added)' },
  untracked: { letter: 'U', label: 'Untracked', color: 'var(--added)' },
  modified: { letter: 'M', label: 'Modified', color: 'var(--modified)' },
  deleted: { letter: 'D', label: 'Deleted', color: 'var(--deleted)' },
  renamed: { letter: 'R', label: 'Renamed', color: 'var(--renamed)' },
  copied: { letter: 'C', label: 'Copied', color: 'var(--renamed)' },
  typechange: { letter: 'T', label: 'Type changed', color: 'var(--modified)' },
  conflicted: { letter: '!', label: 'Conflicted', color: 'var(--conflict)' },
};

/** A path split into its folder part (with the trailing slash) and file name. */
export function splitPath(path: string): { folder: string; name: string } {
  const slash = path.lastIndexOf('/');
  return { folder: path.slice(0, slash + 1), name: path.slice(slash + 1) };
}

export function fileTooltip(file: { path: string; oldPath: string | null }): string {
  return file.oldPath && file.oldPath !== file.path ? `${file.oldPath} \u2192 ${file.path}` : file.path;
}
