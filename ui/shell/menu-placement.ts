/** Context menus keep this far inside the window. */
export const MENU_MARGIN = 8;
export const MENU_MIN_WIDTH = 220;

export interface Size {
  width: number;
  height: number;
}

/**
 * Where a menu of `menu` size goes for a point: at the point, kept inside the
 * window, and opened upwards from the point when it would run past the bottom.
 */
export function placeMenu(x: number, y: number, menu: Size, window: Size): { left: number; top: number } {
  const left = Math.max(MENU_MARGIN, Math.min(x, window.width - MENU_MARGIN - menu.width));
  const bottomLimit = window.height - MENU_MARGIN;
  let top = y + menu.height > bottomLimit ? y - menu.height : y;
  top = Math.max(MENU_MARGIN, Math.min(top, bottomLimit - menu.height));
  return { left, top };
}

/** The next enabled item from `from` in `step` direction, wrapping around; -1 when none. */
export function nextEnabled(enabled: boolean[], from: number, step: 1 | -1): number {
  const n = enabled.length;
  for (let i = 1; i <= n; i++) {
    const index = (((from + step * i) % n) + n) % n;
    if (enabled[index]) return index;
  }
  return -1;
}
