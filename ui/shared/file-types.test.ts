import { describe, expect, it } from 'vitest';
import { ACCENT_HUE, fileTypeColor, fileTypeIcon } from './file-types';

describe('fileTypeIcon', () => {
  it.each([
    // Whole names, whatever their case and folder.
    ['package.json', 'braces', 140],
    ['PACKAGE.JSON', 'braces', 140],
    ['web/package-lock.json', 'lock', null],
    ['Cargo.lock', 'lock', null],
    ['Cargo.toml', 'settingsFile', 40],
    ['tsconfig.json', 'settingsFile', 245],
    ['Dockerfile', 'box', 215],
    ['Makefile', 'terminal', 60],
    ['LICENSE', 'badge', 75],
    ['.gitignore', 'settingsFile', 30],
    ['.editorconfig', 'settingsFile', null],
    ['docs/README.md', 'text', ACCENT_HUE],
    // A whole name wins over its extension.
    ['license.md', 'badge', 75],
    // ".env" files, before the extension and the no-extension rule.
    ['.env', 'key', 60],
    ['.env.local', 'key', 60],
    ['.envrc', 'key', 60],
    // Tool configs, before their extension.
    ['vite.config.ts', 'settingsFile', 270],
    ['Tailwind.Config.mjs', 'settingsFile', 270],
    ['svelte.config.js', 'settingsFile', 270],
    ['vitest.config.e2e.ts', 'code', 245],
    ['prettier.config.js', 'code', 95],
    // No extension: no dot, or only a leading one.
    ['CHANGELOG', 'file', null],
    ['.bashrc', 'file', null],
    ['bin/tool', 'file', null],
    // By extension, in lower case.
    ['src/App.TSX', 'code', 245],
    ['Button.svelte', 'code', 35],
    ['a.b.py', 'code', 225],
    ['run.sh', 'terminal', 140],
    ['data.JSON5', 'braces', 85],
    ['ci.yml', 'settingsFile', 10],
    ['setup.cfg', 'settingsFile', null],
    ['notes.txt', 'text', null],
    ['logo.svg', 'image', 55],
    ['photo.JPG', 'image', 300],
    ['inter.woff2', 'font', 330],
    ['dist.tar.gz', 'archive', 45],
    ['song.flac', 'audio', 320],
    ['clip.webm', 'video', 330],
    ['table.csv', 'spreadsheet', 145],
    ['app.sqlite', 'database', 50],
    ['flake.lock', 'lock', null],
    ['server.pem', 'key', 60],
    // Anything else.
    ['thing.xyz', 'file', null],
    ['trailing.', 'file', null],
  ])('%s: %s, hue %s', (name, icon, hue) => {
    expect(fileTypeIcon(name)).toEqual({ icon, hue });
  });
});

describe('fileTypeColor', () => {
  it.each([
    [140, 'oklch(0.78 0.13 140)'],
    [0, 'oklch(0.78 0.13 0)'],
    [null, 'oklch(0.7 0.02 300)'],
    [ACCENT_HUE, 'oklch(0.78 0.13 var(--accent-hue))'],
  ])('hue %s: %s', (hue, color) => {
    expect(fileTypeColor(hue)).toBe(color);
  });
});
