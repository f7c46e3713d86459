import type { IconName } from '../shell/icons';

/**
 * A file's icon and the hue it is drawn in: null draws it grey, and
 * ACCENT_HUE draws it in the app's accent hue.
 */
export interface FileType {
  readonly icon: IconName;
  readonly hue: number | null;
}

export const ACCENT_HUE = -1;

const PLAIN: FileType = { icon: 'file', hue: null };

type Group = [icon: IconName, hue: number | null, names: string];

/** Whole file names, in lower case. */
const NAMES = table([
  ['braces', 140, 'package.json'],
  ['lock', null, 'package-lock.json pnpm-lock.yaml yarn.lock cargo.lock'],
  ['settingsFile', 40, 'cargo.toml'],
  ['settingsFile', 245, 'tsconfig.json'],
  ['box', 215, 'dockerfile docker-compose.yml'],
  ['terminal', 60, 'makefile'],
  ['badge', 75, 'license license.md licence'],
  ['settingsFile', 30, '.gitignore .gitattributes .gitmodules'],
  ['settingsFile', null, '.editorconfig'],
  ['settingsFile', 300, '.prettierrc'],
  ['settingsFile', 15, '.npmrc'],
  ['text', ACCENT_HUE, 'readme.md'],
]);

const ENV: FileType = { icon: 'key', hue: 60 };

/** "vite.config.ts" and the like, for web build and test tools. */
const TOOL_CONFIG = /^(?:tailwind|eslint|postcss|webpack|rollup|next|nuxt|astro|playwright|jest|vite|vitest|svelte)\.config\.[^.]+$/;
const TOOL_CONFIG_TYPE: FileType = { icon: 'settingsFile', hue: 270 };

/** Extensions, in lower case and without their dot. */
const EXTENSIONS = table([
  ['code', 245, 'ts tsx mts cts'],
  ['code', 95, 'js jsx mjs cjs'],
  ['code', 155, 'vue'],
  ['code', 25, 'astro'],
  ['code', 35, 'svelte'],
  ['code', 40, 'rs'],
  ['code', 200, 'go'],
  ['code', 225, 'py'],
  ['code', 20, 'rb'],
  ['code', 275, 'php'],
  ['code', 30, 'java'],
  ['code', 290, 'kt kts'],
  ['code', 15, 'scala'],
  ['code', 200, 'groovy'],
  ['code', 250, 'c h cpp hpp cc'],
  ['code', 300, 'cs'],
  ['code', 220, 'fs'],
  ['code', 30, 'swift'],
  ['code', 205, 'dart'],
  ['code', 255, 'lua'],
  ['code', 75, 'zig'],
  ['code', 295, 'ex exs'],
  ['code', 0, 'erl'],
  ['code', 285, 'hs'],
  ['code', 45, 'ml'],
  ['code', 240, 'r'],
  ['code', 300, 'jl'],
  ['code', 85, 'nim'],
  ['code', 250, 'sol'],
  ['code', 270, 'wasm'],
  ['code', 30, 'html htm'],
  ['code', 45, 'xml'],
  ['code', 240, 'css'],
  ['code', 340, 'scss sass'],
  ['code', 260, 'less'],
  ['code', 340, 'graphql gql'],
  ['code', 220, 'prisma'],
  ['code', 190, 'proto'],
  ['terminal', 140, 'sh bash zsh'],
  ['terminal', 230, 'ps1'],
  ['terminal', 60, 'bat cmd'],
  ['braces', 85, 'json jsonc json5'],
  ['settingsFile', 10, 'yaml yml'],
  ['settingsFile', 40, 'toml'],
  ['settingsFile', null, 'ini conf cfg'],
  ['text', 220, 'md mdx rst'],
  ['text', null, 'txt'],
  ['text', 15, 'pdf'],
  ['image', 300, 'png jpg jpeg gif webp ico icns bmp avif'],
  ['image', 55, 'svg'],
  ['font', 330, 'woff woff2 ttf otf'],
  ['archive', 45, 'zip tar gz 7z rar'],
  ['audio', 320, 'mp3 wav ogg flac'],
  ['video', 330, 'mp4 mov webm'],
  ['spreadsheet', 145, 'csv tsv xlsx'],
  ['database', 50, 'sql db sqlite'],
  ['lock', null, 'lock'],
  ['key', 60, 'pem key crt'],
]);

function table(groups: Group[]): Map<string, FileType> {
  const map = new Map<string, FileType>();
  for (const [icon, hue, names] of groups) {
    const type = { icon, hue };
    for (const name of names.split(' ')) map.set(name, type);
  }
  return map;
}

/**
 * The icon for a file, by its name (the last segment of a path) in lower
 * case. The first rule that matches wins: whole names, ".env" files, tool
 * configs, then the extension; a name without one is a plain file.
 */
export function fileTypeIcon(path: string): FileType {
  const name = path.slice(path.lastIndexOf('/') + 1).toLowerCase();
  const whole = NAMES.get(name);
  if (whole) return whole;
  if (name.startsWith('.env')) return ENV;
  if (TOOL_CONFIG.test(name)) return TOOL_CONFIG_TYPE;
  const dot = name.lastIndexOf('.');
  // No dot, or only the leading one of a hidden file.
  if (dot <= 0) return PLAIN;
  return EXTENSIONS.get(name.slice(dot + 1)) ?? PLAIN;
}

/** The CSS colour of a file icon's hue: grey for none, the accent's own for ACCENT_HUE. */
export function fileTypeColor(hue: number | null): string {
  return typeColor(hue, 0.78, 0.13);
}

/** oklch at the given lightness and chroma; grey is a little darker and nearly neutral. */
function typeColor(hue: number | null, lightness: number, chroma: number): string {
  if (hue === null) return `oklch(${round(lightness - 0.08)} 0.02 300)`;
  return `oklch(${lightness} ${chroma} ${hue === ACCENT_HUE ? 'var(--accent-hue)' : hue})`;
}

function round(value: number): number {
  return Math.round(value * 1000) / 1000;
}
