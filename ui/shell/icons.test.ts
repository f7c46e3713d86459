import { describe, expect, it } from 'vitest';
import { ICONS, iconSvg, scalePath, type IconName } from './icons';

describe('scalePath', () => {
  it.each([
    ['absolute and relative lines', 'M12 5v14M5 12h14', 0.5, 'M6 2.5v7M2.5 6h7'],
    ['an arc keeps its rotation and flags', 'M18 9a3 3 0 1 0 0-6', 2, 'M36 18a6 6 0 1 0 0 -12'],
    ['compact numbers and flags', 'M.5.5a1 1 30 10-2-2z', 10, 'M5 5a10 10 30 1 0 -20 -20z'],
    ['a repeated arc counts its arguments afresh', 'M0 0a1 1 0 0 1 2 2 1 1 0 1 0 4 4', 3, 'M0 0a3 3 0 0 1 6 6 3 3 0 1 0 12 12'],
  ])('scales %s', (_case, d, k, scaled) => {
    expect(scalePath(d, k)).toBe(scaled);
  });

  it('reads every icon in the set', () => {
    for (const name of Object.keys(ICONS) as IconName[]) for (const d of ICONS[name]) expect(() => scalePath(d, 13 / 24)).not.toThrow();
  });
});

it('draws an icon at its size, without a viewBox to scale it', () => {
  const holder = document.createElement('div');
  holder.innerHTML = iconSvg('plus', 12, 1.8);
  const svg = holder.querySelector('svg')!;
  expect([svg.getAttribute('width'), svg.getAttribute('height'), svg.getAttribute('viewBox'), svg.getAttribute('stroke-width')]).toEqual(['12', '12', null, '0.9']);
  expect([...svg.querySelectorAll('path')].map((p) => p.getAttribute('d'))).toEqual(['M6 2.5v7', 'M2.5 6h7']);
});
