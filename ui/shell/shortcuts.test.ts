import { describe, expect, it } from 'vitest';
import { shortcutFor, takesText, type KeyPress, type ShortcutContext } from './shortcuts';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: true,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

const repo: ShortcutContext = { hasRepository: true, typing: false, overlayOpen: false };
const welcome: ShortcutContext = { ...repo, hasRepository: false };
const typing: ShortcutContext = { ...repo, typing: true };
const overlay: ShortcutContext = { ...repo, overlayOpen: true };

describe('shortcutFor', () => {
  it.each([
    ['Ctrl+←', press('ArrowLeft'), repo, 'previous-tab'],
    ['Cmd+→', press('ArrowRight', { ctrlKey: false, metaKey: true }), repo, 'next-tab'],
    ['Ctrl+↑ on the welcome screen', press('ArrowUp'), welcome, 'previous-block'],
    ['Ctrl+↓', press('ArrowDown'), repo, 'next-block'],
    ['Ctrl+\\', press('\\'), repo, 'toggle-sidebar'],
    ['Ctrl+B', press('b'), repo, 'branch-switcher'],
    ['Ctrl+Shift+B (key name in capitals)', press('B', { shiftKey: true }), repo, 'new-branch'],
    ['Ctrl+J', press('j'), repo, 'assistant'],
    ['Ctrl+1', press('1'), repo, 'view-changes'],
    ['Ctrl+2', press('2'), repo, 'view-history'],
    ['Ctrl+3', press('3'), repo, 'view-files'],
    ['Ctrl+Tab', press('Tab'), welcome, 'cycle-next'],
    ['Ctrl+Shift+Tab', press('Tab', { shiftKey: true }), welcome, 'cycle-previous'],
    ['Ctrl+T on the welcome screen', press('t'), welcome, 'new-tab'],
    ['Ctrl+W on the welcome screen', press('w'), welcome, 'close-tab'],
    ['Ctrl+, on the welcome screen', press(','), welcome, 'settings'],
    ['Ctrl+K', press('k'), repo, 'palette'],
    ['Ctrl+O on the welcome screen', press('o'), welcome, 'open-folder'],
    ['Ctrl+R', press('r'), repo, 'refresh'],
  ] as const)('%s', (_name, keys, context, expected) => {
    expect(shortcutFor(keys, context)).toBe(expected);
  });

  const nothing: [string, KeyPress, ShortcutContext][] = [
    ['a key without Ctrl or Cmd', press('b', { ctrlKey: false }), repo],
    ['Ctrl+Alt (AltGr)', press('b', { altKey: true }), repo],
    ['an unknown key', press('x'), repo],
    ['Ctrl+Shift+→', press('ArrowRight', { shiftKey: true }), repo],
    ['Ctrl+→ while typing', press('ArrowRight'), typing],
    ['Ctrl+↓ with an overlay open', press('ArrowDown'), overlay],
    ...['k', 'b', 'j', 'r', '1', '2', '3', '\\'].map((key): [string, KeyPress, ShortcutContext] => [`Ctrl+${key} on the welcome screen`, press(key), welcome]),
  ];
  it.each(nothing)('nothing for %s', (_name, keys, context) => {
    expect(shortcutFor(keys, context)).toBeNull();
  });

  it('still switches views and opens the palette while typing or over an overlay', () => {
    expect(shortcutFor(press('1'), typing)).toBe('view-changes');
    expect(shortcutFor(press('k'), overlay)).toBe('palette');
  });
});

describe('takesText', () => {
  it.each([
    ['<input>', true],
    ['<input type="search">', true],
    ['<input type="checkbox">', false],
    ['<textarea></textarea>', true],
    ['<select></select>', true],
    ['<div contenteditable="true"></div>', true],
    ['<button>Go</button>', false],
  ])('%s', (html, expected) => {
    const host = document.createElement('div');
    host.innerHTML = html;
    expect(takesText(host.firstElementChild)).toBe(expected);
  });
});
