/** Two presses on a handle within this long reset its panel. */
export const DOUBLE_PRESS_MS = 350;
export const ARROW_STEP = 16;
export const ARROW_STEP_SHIFT = 48;

export interface SizeRange {
  min: number;
  max: number;
}

export function clampSize(size: number, range: SizeRange): number {
  return Math.min(range.max, Math.max(range.min, Math.round(size)));
}

/**
 * The panel size while dragging: its width at the press plus the pointer's
 * travel, mirrored when the panel lies on the far side of the handle.
 */
export function dragSize(startSize: number, startX: number, x: number, mirrored: boolean, range: SizeRange): number {
  const travel = x - startX;
  return clampSize(startSize + (mirrored ? -travel : travel), range);
}

/** Arrow Left and Right step the size; the step grows with Shift. */
export function arrowSize(size: number, key: string, shift: boolean, mirrored: boolean, range: SizeRange): number | null {
  if (key !== 'ArrowLeft' && key !== 'ArrowRight') return null;
  const step = (shift ? ARROW_STEP_SHIFT : ARROW_STEP) * (key === 'ArrowRight' ? 1 : -1);
  return clampSize(size + (mirrored ? -step : step), range);
}

/**
 * Follows a pressed pointer on `handle` until it is released or cancelled: `onMove` sees
 * every move, `onEnd` runs once at the end. The pointer is captured, so the drag keeps
 * going when it leaves the handle.
 */
export function followPointer(
  handle: HTMLElement,
  pointerId: number,
  onMove: (e: PointerEvent) => void,
  onEnd: () => void = () => {},
): void {
  handle.setPointerCapture(pointerId);
  const end = () => {
    handle.removeEventListener('pointermove', onMove);
    handle.removeEventListener('pointerup', end);
    handle.removeEventListener('pointercancel', end);
    onEnd();
  };
  handle.addEventListener('pointermove', onMove);
  handle.addEventListener('pointerup', end);
  handle.addEventListener('pointercancel', end);
}
