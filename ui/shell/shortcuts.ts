/** A key press as the window-wide shortcut handler sees it. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** What a window-wide shortcut does. */
export type Shortcut = 'branch-switcher' | 'new-branch';

/**
 * The shortcut a key press names, or null. Shortcuts act only while Ctrl (Cmd on
 * a Mac) is held, compare the key name in lower case, and those that work on a
 * repository do nothing on the welcome screen.
 */
export function shortcutFor(press: KeyPress, hasRepository: boolean): Shortcut | null {
  if (!(press.ctrlKey || press.metaKey) || press.altKey || !hasRepository) return null;
  if (press.key.toLowerCase() === 'b') return press.shiftKey ? 'new-branch' : 'branch-switcher';
  return null;
}
