import { GLOWS, NEUTRAL, drawingArea, glowEllipse, glowStateAt, oklchCss, ringAngle } from './ambient-frame';

export const FALLBACK_BASE = oklchCss(0.085, 0.012, 320);
const VIGNETTE_EDGE = oklchCss(0.04, 0.01, 320, 0.7);
const RINGS = [
  { rx: 460, ry: 140, line: 0.8 },
  { rx: 330, ry: 100, line: 0.5 },
];
const NOISE_TILE = 160;

/** A tile of fractal noise, drawn by the browser from an SVG turbulence filter; null until it has loaded. */
export function loadNoiseTile(onload: (tile: HTMLImageElement) => void): void {
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${NOISE_TILE}" height="${NOISE_TILE}">` +
    `<filter id="n"><feTurbulence type="fractalNoise" baseFrequency="0.9" numOctaves="2" stitchTiles="stitch"/></filter>` +
    `<rect width="100%" height="100%" filter="url(#n)"/></svg>`;
  const image = new Image();
  image.onload = () => onload(image);
  image.src = `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

export interface AmbientLook {
  hue: number;
  base: string;
  noise: CanvasPattern | null;
}

/**
 * One frame in window pixels (the context is already scaled to the device).
 * `seconds` is the time since the background appeared, or null for the still picture.
 */
export function drawAmbient(ctx: CanvasRenderingContext2D, width: number, height: number, look: AmbientLook, seconds: number | null): void {
  ctx.globalCompositeOperation = 'source-over';
  ctx.globalAlpha = 1;
  ctx.fillStyle = look.base;
  ctx.fillRect(0, 0, width, height);

  const area = drawingArea(width, height);
  for (const glow of GLOWS) {
    const now = seconds === null ? NEUTRAL : glowStateAt(glow, seconds);
    const { cx, cy, rx, ry } = glowEllipse(glow, now, area);
    const gradient = ctx.createRadialGradient(0, 0, 0, 0, 0, 1);
    gradient.addColorStop(0, oklchCss(glow.l, glow.c, look.hue + glow.dh, glow.a * now.opacity));
    gradient.addColorStop(glow.stop, oklchCss(glow.l, glow.c, look.hue + glow.dh, 0));
    ctx.save();
    ctx.translate(cx, cy);
    ctx.scale(rx, ry);
    ctx.fillStyle = gradient;
    // Only the ellipse inside the stop has colour; outside it the gradient is transparent.
    ctx.fillRect(-glow.stop, -glow.stop, 2 * glow.stop, 2 * glow.stop);
    ctx.restore();
  }

  const side = Math.max(width, height);
  const ringScale = (1.4 * side) / 1000;
  ctx.save();
  ctx.translate(width / 2, height / 2);
  ctx.rotate(ringAngle(seconds));
  ctx.strokeStyle = 'rgb(255 255 255 / 0.07)';
  for (const ring of RINGS) {
    ctx.lineWidth = ring.line;
    ctx.beginPath();
    ctx.ellipse(0, 0, ring.rx * ringScale, ring.ry * ringScale, 0, 0, 2 * Math.PI);
    ctx.stroke();
  }
  ctx.restore();

  if (look.noise) {
    ctx.save();
    ctx.globalCompositeOperation = 'overlay';
    ctx.globalAlpha = 0.07;
    ctx.fillStyle = look.noise;
    ctx.fillRect(0, 0, width, height);
    ctx.restore();
  }

  // The vignette: a circle of 1.2 widths squashed to the window's proportions.
  const radius = 1.2 * width;
  const squash = (0.9 * height) / radius;
  const vignette = ctx.createRadialGradient(0, 0, 0, 0, 0, radius);
  vignette.addColorStop(0, 'rgb(0 0 0 / 0)');
  vignette.addColorStop(0.55, 'rgb(0 0 0 / 0)');
  vignette.addColorStop(1, VIGNETTE_EDGE);
  ctx.save();
  ctx.translate(width / 2, 0.4 * height);
  ctx.scale(1, squash);
  ctx.fillStyle = vignette;
  ctx.fillRect(-width / 2, (-0.4 * height) / squash, width, height / squash);
  ctx.restore();
}
