import { scalePath } from '../shell/icons';

/** The few line icons only the Changes view draws, on the shared icons' 24-unit grid. */
const PATHS = {
  undo: ['M9 14L4 9l5-5', 'M4 9h10.5a5.5 5.5 0 0 1 0 11H11'],
  expand: ['M15 3h6v6', 'M9 21H3v-6', 'M21 3l-7 7', 'M3 21l7-7'],
  shrink: ['M4 14h6v6', 'M20 10h-6V4', 'M14 10l7-7', 'M3 21l7-7'],
  minus: ['M5 12h14'],
} as const;

export type ChangeIconName = keyof typeof PATHS;

const drawn = new Map<string, string>();

/** SVG markup for one of these icons, drawn at its size like the shared icons. */
export function changeIconSvg(name: ChangeIconName, size = 14, stroke = 1.8): string {
  const key = `${name} ${size} ${stroke}`;
  let svg = drawn.get(key);
  if (svg === undefined) {
    const k = size / 24;
    const width = Math.round(stroke * k * 1000) / 1000;
    svg = `<svg class="icon" width="${size}" height="${size}" fill="none" stroke="currentColor" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">`;
    for (const d of PATHS[name]) svg += `<path d="${scalePath(d, k)}"/>`;
    svg += '</svg>';
    drawn.set(key, svg);
  }
  return svg;
}
