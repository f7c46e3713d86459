import { scalePath } from '../shell/icons';

/** The line icons only the file explorer draws, on the shared icons' 24-unit grid. */
const PATHS = {
  collapseAll: ['M7 20l5-5 5 5', 'M7 4l5 5 5-5'],
  newFile: ['M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z', 'M14 3v5h5', 'M12 11v6', 'M9 14h6'],
} as const;

export type TreeIconName = keyof typeof PATHS;

const drawn = new Map<string, string>();

/** SVG markup for line icons given as paths on the 24-unit grid, drawn at their size like the shared icons. */
export function lineIconSvg(key: string, paths: readonly string[], size: number, stroke: number): string {
  const cacheKey = `${key} ${size} ${stroke}`;
  let svg = drawn.get(cacheKey);
  if (svg === undefined) {
    const k = size / 24;
    const width = Math.round(stroke * k * 1000) / 1000;
    svg = `<svg class="icon" width="${size}" height="${size}" fill="none" stroke="currentColor" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">`;
    for (const d of paths) svg += `<path d="${scalePath(d, k)}"/>`;
    svg += '</svg>';
    drawn.set(cacheKey, svg);
  }
  return svg;
}

export function treeIconSvg(name: TreeIconName, size = 15, stroke = 1.8): string {
  return lineIconSvg(name, PATHS[name], size, stroke);
}
