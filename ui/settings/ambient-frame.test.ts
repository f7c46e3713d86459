import { describe, expect, it } from 'vitest';
import {
  GLOWS,
  NEUTRAL,
  cubicBezier,
  drawingArea,
  easeInOut,
  glowEllipse,
  glowStateAt,
  oklchToRgb,
  ringAngle,
} from './ambient-frame';

describe('the easing curve', () => {
  it('solves the curve for time: symmetric, fixed ends and middle, monotonic', () => {
    expect(easeInOut(0)).toBe(0);
    expect(easeInOut(1)).toBe(1);
    expect(easeInOut(0.5)).toBeCloseTo(0.5, 6);
    let last = 0;
    for (let p = 0.05; p < 1; p += 0.05) {
      expect(easeInOut(p) + easeInOut(1 - p)).toBeCloseTo(1, 5);
      expect(easeInOut(p)).toBeGreaterThan(last);
      last = easeInOut(p);
    }
    // Slow at both ends: a tenth of the time covers far less than a tenth of the way.
    expect(easeInOut(0.1)).toBeLessThan(0.05);
  });

  it('gives the straight line for a linear curve and the known value of a standard one', () => {
    const linear = cubicBezier(1 / 3, 1 / 3, 2 / 3, 2 / 3);
    for (const p of [0.1, 0.37, 0.9]) expect(linear(p)).toBeCloseTo(p, 6);
    // The common "ease" curve at half time is about 0.8024.
    expect(cubicBezier(0.25, 0.1, 0.25, 1)(0.5)).toBeCloseTo(0.8024, 3);
  });
});

describe('a glow through time', () => {
  const glow = GLOWS[0];
  it.each([
    ['starts at its From state', 0, glow.from],
    ['reaches To after its duration', glow.duration, glow.to],
    ['is back at From after twice its duration', 2 * glow.duration, glow.from],
  ])('%s', (_name, seconds, expected) => {
    const now = glowStateAt(glow, seconds);
    for (const key of ['tx', 'ty', 'scale', 'opacity'] as const) expect(now[key]).toBeCloseTo(expected[key], 6);
  });

  it('passes the halfway point at half its duration, on the way there and back', () => {
    const there = glowStateAt(glow, glow.duration / 2);
    const back = glowStateAt(glow, glow.duration * 1.5);
    expect(there.scale).toBeCloseTo((glow.from.scale + glow.to.scale) / 2, 6);
    expect(back.scale).toBeCloseTo(there.scale, 6);
  });
});

describe('placing the glows', () => {
  it('reaches 12 % past every edge and measures radii against the larger side', () => {
    const area = drawingArea(1000, 500);
    expect(area).toEqual({ x: -120, y: -60, width: 1240, height: 620 });
    const first = glowEllipse(GLOWS[0], NEUTRAL, area);
    expect(first.cx).toBeCloseTo(-120 + 0.18 * 1240);
    expect(first.cy).toBeCloseTo(-60 + 0.06 * 620);
    expect(first.rx).toBeCloseTo(0.42 * 1240);
    expect(first.ry).toBeCloseTo(0.34 * 1240);
  });

  it('shifts by per cent of the area and scales the radii', () => {
    const area = drawingArea(1000, 1000);
    const moved = glowEllipse(GLOWS[0], { tx: 4, ty: 3, scale: 1.08, opacity: 0.78 }, area);
    const still = glowEllipse(GLOWS[0], NEUTRAL, area);
    expect(moved.cx - still.cx).toBeCloseTo(0.04 * area.width);
    expect(moved.cy - still.cy).toBeCloseTo(0.03 * area.height);
    expect(moved.rx / still.rx).toBeCloseTo(1.08);
  });

  it('tilts the rings at rest and turns them once in four minutes', () => {
    const tilt = (-22 * Math.PI) / 180;
    expect(ringAngle(null)).toBeCloseTo(tilt);
    expect(ringAngle(60)).toBeCloseTo(tilt + Math.PI / 2);
    expect(ringAngle(240)).toBeCloseTo(tilt);
  });
});

describe('oklchToRgb', () => {
  it.each([
    ['white', 1, 0, 0, [255, 255, 255]],
    ['black', 0, 0, 0, [0, 0, 0]],
    ['sRGB red', 0.62796, 0.25768, 29.2339, [255, 0, 0]],
    ['sRGB blue', 0.45201, 0.31321, 264.052, [0, 0, 255]],
  ] as const)('converts %s', (_name, l, c, h, rgb) => {
    const got = oklchToRgb(l, c, h);
    got.forEach((v, i) => expect(Math.abs(v - rgb[i])).toBeLessThanOrEqual(1));
  });
});
