/** A key press as the window-wide shortcut handler sees it. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** What a window-wide shortcut does. */
export type Shortcut =
  | 'previous-tab'
  | 'next-tab'
  | 'previous-block'
  | 'next-block'
  | 'toggle-sidebar'
  | 'branch-switcher'
  | 'new-branch'
  | 'assistant'
  | 'view-changes'
  | 'view-history'
  | 'view-files'
  | 'cycle-next'
  | 'cycle-previous'
  | 'new-tab'
  | 'close-tab'
  | 'settings'
  | 'palette'
  | 'open-folder'
  | 'refresh';

/** Where the key press happens: what is open and what has the focus. */
export interface ShortcutContext {
  hasRepository: boolean;
  /** The focus is in a text input, a text area, a selection list or an editable element. */
  typing: boolean;
  /** The palette, settings, a form, a menu or the branch switcher is open. */
  overlayOpen: boolean;
}

interface ShortcutKey {
  /** The key name in lower case. */
  key: string;
  /** Whether Shift is held; undefined for either. */
  shift?: boolean;
  action: Shortcut;
  /** Does nothing on the welcome screen. */
  needsRepository: boolean;
  /** Tab stepping: left to text editing and to the open overlays. */
  arrow?: boolean;
}

const SHORTCUTS: readonly ShortcutKey[] = [
  { key: 'arrowleft', shift: false, action: 'previous-tab', needsRepository: false, arrow: true },
  { key: 'arrowright', shift: false, action: 'next-tab', needsRepository: false, arrow: true },
  { key: 'arrowup', shift: false, action: 'previous-block', needsRepository: false, arrow: true },
  { key: 'arrowdown', shift: false, action: 'next-block', needsRepository: false, arrow: true },
  { key: '\\', action: 'toggle-sidebar', needsRepository: true },
  { key: 'b', shift: false, action: 'branch-switcher', needsRepository: true },
  { key: 'b', shift: true, action: 'new-branch', needsRepository: true },
  { key: 'j', action: 'assistant', needsRepository: true },
  { key: '1', action: 'view-changes', needsRepository: true },
  { key: '2', action: 'view-history', needsRepository: true },
  { key: '3', action: 'view-files', needsRepository: true },
  { key: 'tab', shift: false, action: 'cycle-next', needsRepository: false },
  { key: 'tab', shift: true, action: 'cycle-previous', needsRepository: false },
  { key: 't', action: 'new-tab', needsRepository: false },
  { key: 'w', action: 'close-tab', needsRepository: false },
  { key: ',', action: 'settings', needsRepository: false },
  { key: 'k', action: 'palette', needsRepository: true },
  { key: 'o', action: 'open-folder', needsRepository: false },
  { key: 'r', action: 'refresh', needsRepository: true },
];

/**
 * The shortcut a key press names, or null. Shortcuts act only while Ctrl (Cmd on
 * a Mac) is held, and compare the key name in lower case. Alt is left to the
 * characters it types on some keyboards (AltGr arrives as Ctrl+Alt).
 */
export function shortcutFor(press: KeyPress, context: ShortcutContext): Shortcut | null {
  if (!(press.ctrlKey || press.metaKey) || press.altKey) return null;
  const key = press.key.toLowerCase();
  const found = SHORTCUTS.find((s) => s.key === key && (s.shift === undefined || s.shift === press.shiftKey));
  if (!found) return null;
  if (found.needsRepository && !context.hasRepository) return null;
  if (found.arrow && (context.typing || context.overlayOpen)) return null;
  return found.action;
}

/** Whether an element takes typed text: an input (other than buttons and boxes), a text area, a selection list or an editable element. */
export function takesText(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag === 'INPUT') {
    const type = ((element as HTMLInputElement).type ?? 'text').toLowerCase();
    return !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'color', 'file', 'image'].includes(type);
  }
  return (
    (element as HTMLElement).isContentEditable === true ||
    element.closest('[contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]') !== null
  );
}
