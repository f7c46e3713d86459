/** Line icons on a 24-unit grid, drawn with the current colour. */
export const ICONS = {
  plus: ['M12 5v14', 'M5 12h14'],
  x: ['M6 6l12 12', 'M18 6L6 18'],
  minimize: ['M5 12h14'],
  maximize: ['M6 6h12v12H6z'],
  gear: [
    'M12 15.5a3.5 3.5 0 1 0 0-7 3.5 3.5 0 0 0 0 7z',
    'M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z',
  ],
  branch: ['M6 3v12', 'M18 9a3 3 0 1 0 0-6 3 3 0 0 0 0 6z', 'M6 21a3 3 0 1 0 0-6 3 3 0 0 0 0 6z', 'M18 9a9 9 0 0 1-9 9'],
  chevronDown: ['M6 9l6 6 6-6'],
  search: ['M11 18a7 7 0 1 0 0-14 7 7 0 0 0 0 14z', 'M20 20l-4-4'],
  sparkles: ['M12 3l1.9 5.1L19 10l-5.1 1.9L12 17l-1.9-5.1L5 10l5.1-1.9z', 'M19 15l.8 2.2L22 18l-2.2.8L19 21l-.8-2.2L16 18l2.2-.8z'],
  fetch: ['M21 12a9 9 0 1 1-3-6.7', 'M21 4v5h-5'],
  pull: ['M12 4v13', 'M6 11l6 6 6-6', 'M5 21h14'],
  push: ['M12 20V7', 'M6 13l6-6 6 6', 'M5 3h14'],
  changes: ['M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z', 'M14 3v5h5', 'M12 11v6', 'M9 14h6'],
  history: ['M12 21a9 9 0 1 0-9-9', 'M3 12l-1-3', 'M3 12l3-1', 'M12 7v5l3 2'],
  files: ['M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'],
  tag: ['M20.6 13.4l-7.2 7.2a2 2 0 0 1-2.8 0L3 13V3h10l7.6 7.6a2 2 0 0 1 0 2.8z', 'M7.5 7.5h.01'],
  file: ['M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z', 'M14 3v5h5'],
  folder: ['M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z', 'M12 10v6', 'M9 13h6'],
  stash: ['M3 7h18v4H3z', 'M5 11v8a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1v-8', 'M10 15h4'],
  applyStash: ['M3 7h18v4H3z', 'M5 11v8a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1v-8', 'M12 13v5', 'M10 16l2 2 2-2'],
  clone: ['M12 3v12', 'M7 10l5 5 5-5', 'M4 17v2a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-2'],
  repoNew: ['M4 19.5A2.5 2.5 0 0 1 6.5 17H20V3H6.5A2.5 2.5 0 0 0 4 5.5z', 'M12 7v6', 'M9 10h6'],
  open: ['M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v1', 'M3 7v10a2 2 0 0 0 2 2h13l3-8H6l-3 8'],
  panelLeft: ['M4 4h16v16H4z', 'M9 4v16'],
  panelRail: ['M4 4h16v16H4z', 'M9 4v16', 'M6.5 9h.01', 'M6.5 12h.01', 'M6.5 15h.01'],
  check: ['M5 12l5 5 9-10'],
  alert: ['M12 3l10 18H2z', 'M12 10v4', 'M12 17.5h.01'],
  info: ['M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z', 'M12 11v5', 'M12 8h.01'],
  detached: ['M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6z', 'M3 12h6', 'M15 12h6'],
  more: ['M12 12h.01', 'M19 12h.01', 'M5 12h.01'],
  trash: ['M4 7h16', 'M10 11v6', 'M14 11v6', 'M6 7l1 13h10l1-13', 'M9 7V4h6v3'],
  layers: ['M12 3l9 5-9 5-9-5z', 'M3 13l9 5 9-5'],
  cloud: ['M7 18a5 5 0 0 1-.6-9.96A6 6 0 0 1 18 9.5a4.25 4.25 0 0 1-.5 8.5z'],
  cloudDown: ['M7 17a5 5 0 0 1-.6-9.96A6 6 0 0 1 18 8.5a4.25 4.25 0 0 1 1 8.2', 'M12 12v9', 'M9 18l3 3 3-3'],
  checks: ['M2 12l5 5 9-10', 'M12 16l1 1 9-10'],
  merge: ['M6 3v18', 'M6 9a9 9 0 0 0 9 9', 'M18 21a3 3 0 1 0 0-6 3 3 0 0 0 0 6z'],
  arrowLeft: ['M19 12H5', 'M11 6l-6 6 6 6'],
  copy: ['M9 9h11v11H9z', 'M5 15H4V4h11v1'],
  folderClosed: ['M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'],
  chevronRight: ['M9 6l6 6-6 6'],
  // File types: the document ones share the `file` outline.
  braces: [
    'M8 3H7a2 2 0 0 0-2 2v5a2 2 0 0 1-2 2 2 2 0 0 1 2 2v5a2 2 0 0 0 2 2h1',
    'M16 3h1a2 2 0 0 1 2 2v5a2 2 0 0 0 2 2 2 2 0 0 0-2 2v5a2 2 0 0 1-2 2h-1',
  ],
  lock: ['M7 11h10a2 2 0 0 1 2 2v6a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2v-6a2 2 0 0 1 2-2z', 'M8 11V7a4 4 0 0 1 8 0v4', 'M12 15v2'],
  settingsFile: [
    'M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z',
    'M14 3v5h5',
    'M12 17a2 2 0 1 0 0-4 2 2 0 0 0 0 4z',
    'M12 11.5V13M12 17v1.5M8.5 15H10M14 15h1.5M9.5 12.5l1.1 1.1M13.4 16.4l1.1 1.1M14.5 12.5l-1.1 1.1M10.6 16.4l-1.1 1.1',
  ],
  box: ['M21 8l-9-5-9 5v8l9 5 9-5z', 'M3 8l9 5 9-5', 'M12 13v8'],
  terminal: ['M5 4h14a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z', 'M7 9l3 3-3 3', 'M13 15h4'],
  badge: ['M12 15a6 6 0 1 0 0-12 6 6 0 0 0 0 12z', 'M8.5 14L7 21l5-3 5 3-1.5-7'],
  text: ['M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z', 'M14 3v5h5', 'M8.5 13h7', 'M8.5 17h5'],
  key: ['M8 19a4 4 0 1 0 0-8 4 4 0 0 0 0 8z', 'M10.8 12.2L20 3', 'M17 6l3 3M14 9l2 2'],
  code: ['M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z', 'M14 3v5h5', 'M10 12l-2.5 2.5L10 17', 'M14 12l2.5 2.5L14 17'],
  image: ['M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z', 'M9 10a1.5 1.5 0 1 0 0-3 1.5 1.5 0 0 0 0 3z', 'M21 15l-5-5L5 21'],
  font: ['M4 7V4h16v3', 'M12 4v16', 'M9 20h6'],
  archive: ['M3 4h18v4H3z', 'M5 8v11a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8', 'M10 12h4'],
  audio: ['M9 18V5l12-2v13', 'M6 21a3 3 0 1 0 0-6 3 3 0 0 0 0 6z', 'M18 19a3 3 0 1 0 0-6 3 3 0 0 0 0 6z'],
  video: ['M5 6h9a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2z', 'M16 10.5l5-3v9l-5-3'],
  spreadsheet: ['M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z', 'M3 9h18M3 15h18', 'M9 3v18'],
  database: [
    'M12 8c4.4 0 8-1.3 8-3s-3.6-3-8-3-8 1.3-8 3 3.6 3 8 3z',
    'M4 5v14c0 1.7 3.6 3 8 3s8-1.3 8-3V5',
    'M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3',
  ],
} as const;

export type IconName = keyof typeof ICONS;

const drawn = new Map<string, string>();

/**
 * An icon as SVG markup, drawn at its size: the paths are scaled from the
 * 24-unit grid rather than through a `viewBox`, because a scaled `svg` is a
 * transform of its own, which splits every list row that shows an icon into
 * more pieces for the browser to paint and composite.
 */
export function iconSvg(name: IconName, size = 16, stroke = 1.8): string {
  const key = `${name} ${size} ${stroke}`;
  let svg = drawn.get(key);
  if (svg === undefined) {
    const k = size / 24;
    svg = `<svg class="icon" width="${size}" height="${size}" fill="none" stroke="currentColor" stroke-width="${round(stroke * k)}" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">`;
    for (const d of ICONS[name]) svg += `<path d="${scalePath(d, k)}"/>`;
    svg += '</svg>';
    drawn.set(key, svg);
  }
  return svg;
}

const NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

/**
 * SVG path data scaled by `k` about the origin: every coordinate and length
 * is multiplied, except an arc's rotation and its two flags.
 */
export function scalePath(d: string, k: number): string {
  let out = '';
  let command = '';
  let index = 0;
  for (let i = 0; i < d.length; ) {
    const c = d[i];
    if (/[a-zA-Z]/.test(c)) {
      command = c;
      index = 0;
      out += c;
      i++;
      continue;
    }
    if (c === ' ' || c === ',' || c === '\n' || c === '\t') {
      i++;
      continue;
    }
    const slot = command === 'a' || command === 'A' ? index % 7 : -1;
    const separator = /[a-zA-Z]$/.test(out) ? '' : ' ';
    if (slot === 3 || slot === 4) {
      out += separator + c;
      i++;
    } else {
      const match = NUMBER.exec(d.slice(i));
      if (!match) throw new Error(`Unreadable path data at ${i}: ${d}`);
      const value = Number(match[0]);
      out += separator + String(slot === 2 ? value : round(value * k));
      i += match[0].length;
    }
    index++;
  }
  return out;
}

function round(value: number): number {
  return Math.round(value * 1000) / 1000;
}
