// The geometry and timing of the ambient background, apart from any canvas so it can be checked.

export interface GlowState {
  tx: number;
  ty: number;
  scale: number;
  opacity: number;
}

export interface Glow {
  /** Radii, in per cent of the drawing area's larger side. */
  rx: number;
  ry: number;
  /** Centre, in per cent of the drawing area. */
  px: number;
  py: number;
  /** Colour at the centre: lightness, chroma, hue offset from the accent, opacity. */
  l: number;
  c: number;
  dh: number;
  a: number;
  /** Where the gradient has turned transparent, as a fraction of the radius. */
  stop: number;
  /** Seconds from one state to the other. */
  duration: number;
  from: GlowState;
  to: GlowState;
}

const state = (tx: number, ty: number, scale: number, opacity: number): GlowState => ({ tx, ty, scale, opacity });

export const GLOWS: Glow[] = [
  { rx: 42, ry: 34, px: 18, py: 6, l: 0.5, c: 0.24, dh: 2, a: 0.55, stop: 0.7, duration: 26, from: state(0, 0, 1, 1), to: state(4, 3, 1.08, 0.78) },
  { rx: 38, ry: 30, px: 86, py: 94, l: 0.42, c: 0.2, dh: -38, a: 0.5, stop: 0.7, duration: 32, from: state(0, 0, 1.04, 0.85), to: state(-5, -3, 0.96, 1) },
  { rx: 30, ry: 22, px: 60, py: 40, l: 0.36, c: 0.18, dh: 15, a: 0.22, stop: 0.72, duration: 24, from: state(-3, 2, 0.94, 0.7), to: state(3, -2, 1.1, 1) },
  { rx: 26, ry: 20, px: 26, py: 84, l: 0.32, c: 0.15, dh: -20, a: 0.25, stop: 0.7, duration: 38, from: state(0, 0, 1, 1), to: state(3, -4, 1, 0.7) },
];

export const NEUTRAL: GlowState = state(0, 0, 1, 1);

/** About thirty frames a second: the wait after a frame is drawn before the next is asked for. */
export const FRAME_DELAY_MS = 1000 / 30 - 4;
/** How far the drawing area reaches past each edge of the window, as a fraction of its size. */
export const AREA_OVERHANG = 0.12;
export const RING_TURN_SECONDS = 240;
export const RING_TILT_DEGREES = -22;

/**
 * The easing curve through (0,0), (x1,y1), (x2,y2), (1,1): for a share of
 * time, the share of the way. The time parameter is found by Newton's method.
 */
export function cubicBezier(x1: number, y1: number, x2: number, y2: number): (p: number) => number {
  const coordinate = (a: number, b: number, s: number) => 3 * a * s * (1 - s) ** 2 + 3 * b * s * s * (1 - s) + s ** 3;
  const slope = (a: number, b: number, s: number) => 3 * a * (1 - s) ** 2 + 6 * (b - a) * s * (1 - s) + 3 * (1 - b) * s * s;
  return (p) => {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    let s = p;
    for (let step = 0; step < 8; step++) {
      const error = coordinate(x1, x2, s) - p;
      if (Math.abs(error) < 1e-6) break;
      const d = slope(x1, x2, s);
      if (Math.abs(d) < 1e-6) break;
      s = Math.min(1, Math.max(0, s - error / d));
    }
    return coordinate(y1, y2, s);
  };
}

export const easeInOut = cubicBezier(0.42, 0, 0.58, 1);

/** A glow's state `seconds` after the background appeared: From to To and back, eased both ways. */
export function glowStateAt(glow: Glow, seconds: number): GlowState {
  const cycle = (seconds / glow.duration) % 2;
  const share = easeInOut(cycle <= 1 ? cycle : 2 - cycle);
  const mix = (a: number, b: number) => a + (b - a) * share;
  const { from, to } = glow;
  return { tx: mix(from.tx, to.tx), ty: mix(from.ty, to.ty), scale: mix(from.scale, to.scale), opacity: mix(from.opacity, to.opacity) };
}

export interface Area {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The drawing area for a window: larger than it by the overhang on every side. */
export function drawingArea(width: number, height: number): Area {
  return {
    x: -width * AREA_OVERHANG,
    y: -height * AREA_OVERHANG,
    width: width * (1 + 2 * AREA_OVERHANG),
    height: height * (1 + 2 * AREA_OVERHANG),
  };
}

/** Where a glow is drawn in a state: its centre and radii in window pixels. */
export function glowEllipse(glow: Glow, now: GlowState, area: Area): { cx: number; cy: number; rx: number; ry: number } {
  const side = Math.max(area.width, area.height);
  return {
    cx: area.x + ((glow.px + now.tx) / 100) * area.width,
    cy: area.y + ((glow.py + now.ty) / 100) * area.height,
    rx: (glow.rx / 100) * side * now.scale,
    ry: (glow.ry / 100) * side * now.scale,
  };
}

/** The rings' turn in radians: tilted at rest, one full turn every four minutes while moving. */
export function ringAngle(seconds: number | null): number {
  const tilt = (RING_TILT_DEGREES * Math.PI) / 180;
  return seconds === null ? tilt : tilt + (2 * Math.PI * (seconds % RING_TURN_SECONDS)) / RING_TURN_SECONDS;
}

/** An OKLCH colour as sRGB channels 0–255, clipped to the gamut. */
export function oklchToRgb(l: number, c: number, hueDegrees: number): [number, number, number] {
  const h = (hueDegrees * Math.PI) / 180;
  const a = c * Math.cos(h);
  const b = c * Math.sin(h);
  const l1 = (l + 0.3963377774 * a + 0.2158037573 * b) ** 3;
  const m1 = (l - 0.1055613458 * a - 0.0638541728 * b) ** 3;
  const s1 = (l - 0.0894841775 * a - 1.291485548 * b) ** 3;
  const linear = [
    4.0767416621 * l1 - 3.3077115913 * m1 + 0.2309699292 * s1,
    -1.2684380046 * l1 + 2.6097574011 * m1 - 0.3413193965 * s1,
    -0.0041960863 * l1 - 0.7034186147 * m1 + 1.707614701 * s1,
  ];
  const encode = (v: number) => {
    const x = Math.min(1, Math.max(0, v));
    const srgb = x <= 0.0031308 ? 12.92 * x : 1.055 * x ** (1 / 2.4) - 0.055;
    return Math.round(srgb * 255);
  };
  return [encode(linear[0]), encode(linear[1]), encode(linear[2])];
}

/** An OKLCH colour with opacity as a CSS rgb() text every canvas understands. */
export function oklchCss(l: number, c: number, hue: number, alpha = 1): string {
  const [r, g, b] = oklchToRgb(l, c, hue);
  return `rgb(${r} ${g} ${b} / ${+alpha.toFixed(4)})`;
}
