import type { ChangeStatus } from '../shell/records';

export interface StatusBadge {
  letter: string;
  /** The tooltip. */
  label: string;
  /** A colour role of the palette. */
  color: string;
}

/** The letter, label and colour role of every file status, for every file list of the interface. */
export const STATUS_BADGES: Record<ChangeStatus, StatusBadge> = {
  added: { letter: 'A', label: 'Added', color: 'var(--added)' },
  untracked: { letter: 'U', label: 'Untracked', color: 'var(--added)' },
  modified: { letter: 'M', label: 'Modified', color: 'var(--modified)' },
  deleted: { letter: 'D', label: 'Deleted', color: 'var(--deleted)' },
  renamed: { letter: 'R', label: 'Renamed', color: 'var(--renamed)' },
  copied: { letter: 'C', label: 'Copied', color: 'var(--renamed)' },
  typechange: { letter: 'T', label: 'Type changed', color: 'var(--modified)' },
  conflicted: { letter: '!', label: 'Conflicted', color: 'var(--conflict)' },
};

// A status a newer Git reports that the table does not know still gets a badge.
const UNKNOWN: StatusBadge = { letter: '?', label: 'Changed', color: 'var(--modified)' };

export function statusBadge(status: string): StatusBadge {
  return Object.hasOwn(STATUS_BADGES, status) ? STATUS_BADGES[status as ChangeStatus] : UNKNOWN;
}

/** A path split into its folder part (with the trailing slash) and file name. */
export function splitPath(path: string): { folder: string; name: string } {
  const slash = path.lastIndexOf('/');
  return { folder: path.slice(0, slash + 1), name: path.slice(slash + 1) };
}

/** A file row's tooltip: the old path, an arrow and the path for a rename or copy, else the path. */
export function fileTooltip(file: { path: string; oldPath: string | null }): string {
  return file.oldPath ? `${file.oldPath} \u2192 ${file.path}` : file.path;
}
