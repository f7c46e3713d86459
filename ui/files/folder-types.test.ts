import { describe, expect, it } from 'vitest';
import { ACCENT_HUE } from '../shared/file-types';
import { emblemSvg, folderColor, folderType } from './folder-types';

describe('folderType', () => {
  it.each([
    ['src', 245, 'code'],
    ['packages/core', 245, 'code'],
    ['Components', 295, 'grid'],
    ['public', 75, 'image'],
    ['docs', 220, 'book'],
    ['__tests__', 150, 'flask'],
    ['e2e', 150, 'flask'],
    ['.github', 30, 'branch'],
    ['.vscode', 260, 'settings'],
    ['scripts', 125, 'terminal'],
    ['node_modules', null, 'box'],
    ['web/.svelte-kit', null, 'box'],
    ['styles', 340, 'palette'],
    ['api', 180, 'server'],
    ['migrations', 50, 'database'],
    ['locales', 200, 'languages'],
    ['utils', 270, 'wrench'],
    ['android', 40, 'appWindow'],
    ['@types', 230, 'braces'],
    // Any other folder: the accent, no emblem.
    ['notes', ACCENT_HUE, null],
    ['srcs', ACCENT_HUE, null],
  ])('%s: hue %s, emblem %s', (path, hue, emblem) => {
    expect(folderType(path)).toEqual({ hue, emblem });
  });

  it.each([
    [245, 'oklch(0.76 0.14 245)'],
    [null, 'oklch(0.68 0.02 300)'],
    [ACCENT_HUE, 'oklch(0.76 0.14 var(--accent-hue))'],
  ])('colours hue %s as %s', (hue, colour) => {
    expect(folderColor(hue)).toBe(colour);
  });

  it('draws an emblem at its own size, scaled from the grid', () => {
    const svg = emblemSvg('terminal', 9);
    expect(svg).toContain('width="9" height="9"');
    expect(svg).toContain('<path d="M1.5 2.25l2.25 2.25 -2.25 2.25"/>');
  });
});
