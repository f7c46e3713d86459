import { describe, expect, it } from 'vitest';
import { shortcutFor, type KeyPress } from './shortcuts';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe('shortcutFor', () => {
  it.each([
    ['Ctrl+B', press('b', { ctrlKey: true }), true, 'branch-switcher'],
    ['Cmd+B', press('b', { metaKey: true }), true, 'branch-switcher'],
    ['Ctrl+Shift+B (key name in capitals)', press('B', { ctrlKey: true, shiftKey: true }), true, 'new-branch'],
    ['B alone', press('b'), true, null],
    ['Ctrl+Alt+B', press('b', { ctrlKey: true, altKey: true }), true, null],
    ['Ctrl+B on the welcome screen', press('b', { ctrlKey: true }), false, null],
    ['Ctrl+Shift+B on the welcome screen', press('B', { ctrlKey: true, shiftKey: true }), false, null],
    ['another key', press('x', { ctrlKey: true }), true, null],
  ] as const)('%s', (_name, keys, hasRepository, expected) => {
    expect(shortcutFor(keys, hasRepository)).toBe(expected);
  });
});
