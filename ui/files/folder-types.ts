import { ACCENT_HUE } from '../shared/file-types';
import { lineIconSvg } from './tree-icons';

/** The small signs drawn in a folder icon's lower right corner, on the icons' 24-unit grid. */
const EMBLEMS = {
  code: ['M8 7l-5 5 5 5', 'M16 7l5 5-5 5'],
  grid: ['M4 4h7v7H4z', 'M13 4h7v7h-7z', 'M4 13h7v7H4z', 'M13 13h7v7h-7z'],
  image: ['M4 4h16v16H4z', 'M4 17l5-5 4 4 3-3 4 4', 'M15 8.5h.01'],
  book: ['M3 5h6a3 3 0 0 1 3 3v12a2 2 0 0 0-2-2H3z', 'M21 5h-6a3 3 0 0 0-3 3v12a2 2 0 0 1 2-2h7z'],
  flask: ['M8 3h8', 'M10 3v6l-5.5 9.5A1.7 1.7 0 0 0 6 21h12a1.7 1.7 0 0 0 1.5-2.5L14 9V3', 'M7 15h10'],
  branch: ['M6 3v12', 'M18 9a3 3 0 1 0 0-6 3 3 0 0 0 0 6z', 'M6 21a3 3 0 1 0 0-6 3 3 0 0 0 0 6z', 'M18 9a9 9 0 0 1-9 9'],
  settings: [
    'M12 15.5a3.5 3.5 0 1 0 0-7 3.5 3.5 0 0 0 0 7z',
    'M12 2v3.5M12 18.5V22M2 12h3.5M18.5 12H22M4.9 4.9l2.5 2.5M16.6 16.6l2.5 2.5M4.9 19.1l2.5-2.5M16.6 7.4l2.5-2.5',
  ],
  terminal: ['M4 6l6 6-6 6', 'M12 19h8'],
  box: ['M21 8l-9-5-9 5v8l9 5 9-5z', 'M3 8l9 5 9-5', 'M12 13v8'],
  palette: [
    'M12 3a9 9 0 1 0 0 18c1.2 0 1.8-.8 1.8-1.7 0-1-.8-1.4-.8-2.3 0-1 .8-1.5 1.8-1.5H17a4 4 0 0 0 4-4c0-4.8-4-8.5-9-8.5z',
    'M7.5 11.5h.01',
    'M10 7h.01',
    'M15 7.5h.01',
  ],
  server: ['M3 4h18v7H3z', 'M3 13h18v7H3z', 'M7 7.5h.01', 'M7 16.5h.01'],
  database: [
    'M12 8c4.4 0 8-1.3 8-3s-3.6-3-8-3-8 1.3-8 3 3.6 3 8 3z',
    'M4 5v14c0 1.7 3.6 3 8 3s8-1.3 8-3V5',
    'M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3',
  ],
  languages: ['M3 5h9', 'M7.5 3v2', 'M5 11c2.5-1.5 4.5-4 5-6', 'M6 6.5c1 2.5 3 4.5 5.5 5.5', 'M12 21l4.5-10 4.5 10', 'M13.5 17.5h6'],
  wrench: ['M15 3a6 6 0 0 0-5.7 7.9L3 17.2 6.8 21l6.3-6.3A6 6 0 0 0 21 9l-3.5 1.5-4-4z'],
  appWindow: ['M3 4h18v16H3z', 'M3 9h18', 'M6.5 6.5h.01', 'M9.5 6.5h.01'],
  braces: [
    'M8 3H7a2 2 0 0 0-2 2v5a2 2 0 0 1-2 2 2 2 0 0 1 2 2v5a2 2 0 0 0 2 2h1',
    'M16 3h1a2 2 0 0 1 2 2v5a2 2 0 0 0 2 2 2 2 0 0 0-2 2v5a2 2 0 0 1-2 2h-1',
  ],
} as const;

export type EmblemName = keyof typeof EMBLEMS;

/** A folder icon's hue (null for grey, `ACCENT_HUE` for the accent) and its emblem, if any. */
export interface FolderType {
  readonly hue: number | null;
  readonly emblem: EmblemName | null;
}

type Group = [emblem: EmblemName, hue: number | null, names: string];

/** Folder names, in lower case, by group. */
const GROUPS: Group[] = [
  ['code', 245, 'src source lib app packages pkg internal core crates'],
  ['grid', 295, 'components ui widgets views pages routes screens layouts'],
  ['image', 75, 'assets images img icons media static public fonts resources res'],
  ['book', 220, 'docs doc documentation wiki guides'],
  ['flask', 150, 'test tests __tests__ spec specs e2e cypress playwright __mocks__ fixtures'],
  ['branch', 30, '.github .gitlab .git .husky .circleci .gitea'],
  ['settings', 260, '.vscode .idea config configs settings .config .cargo'],
  ['terminal', 125, 'scripts bin tools cli tasks'],
  ['box', null, 'node_modules vendor target dist build out .next .nuxt coverage .turbo .cache .svelte-kit'],
  ['palette', 340, 'styles css scss sass theme themes'],
  ['server', 180, 'api server backend services handlers controllers functions'],
  ['database', 50, 'db database migrations prisma sql models schema schemas'],
  ['languages', 200, 'i18n locales locale lang langs translations'],
  ['wrench', 270, 'hooks utils util helpers shared common stores store actions'],
  ['appWindow', 40, 'electron desktop ios android mobile icons-gen src-tauri tauri'],
  ['braces', 230, 'types typings @types interfaces'],
];

const FOLDERS = new Map<string, FolderType>();
for (const [emblem, hue, names] of GROUPS) {
  const type = { hue, emblem };
  for (const name of names.split(' ')) FOLDERS.set(name, type);
}

const PLAIN: FolderType = { hue: ACCENT_HUE, emblem: null };

/** The icon of a folder, by its name (the last segment of its path) in lower case. */
export function folderType(path: string): FolderType {
  return FOLDERS.get(path.slice(path.lastIndexOf('/') + 1).toLowerCase()) ?? PLAIN;
}

/** The CSS colour of a folder icon: lighter than a file's and a little more vivid. */
export function folderColor(hue: number | null): string {
  if (hue === null) return 'oklch(0.68 0.02 300)';
  return `oklch(0.76 0.14 ${hue === ACCENT_HUE ? 'var(--accent-hue)' : hue})`;
}

/** An emblem's share of the folder icon's size. */
export const EMBLEM_SHARE = 0.62;

/** SVG markup for an emblem at its size; drawn a little bolder than the icons, as it is small. */
export function emblemSvg(name: EmblemName, size: number): string {
  return lineIconSvg(`emblem ${name}`, EMBLEMS[name], size, 2.4);
}
