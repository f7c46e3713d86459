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

interface ShortcutKey {
  /** The key name in lower case. */
  key: string;
  shift: boolean;
  action: Shortcut;
  /** Does nothing on the welcome screen. */
  needsRepository: boolean;
}

const SHORTCUTS: readonly ShortcutKey[] = [
  { key: 'b', shift: false, action: 'branch-switcher', needsRepository: true },
  { key: 'b', shift: true, action: 'new-branch', needsRepository: true },
];

/**
 * The shortcut a key press names, or null. Shortcuts act only while Ctrl (Cmd on
 * a Mac) is held, and compare the key name in lower case. Alt is left to the
 * characters it types on some keyboards (AltGr arrives as Ctrl+Alt).
 */
export function shortcutFor(press: KeyPress, hasRepository: boolean): Shortcut | null {
  if (!(press.ctrlKey || press.metaKey) || press.altKey) return null;
  const key = press.key.toLowerCase();
  const found = SHORTCUTS.find((s) => s.key === key && s.shift === press.shiftKey);
  if (!found || (found.needsRepository && !hasRepository)) return null;
  return found.action;
}
