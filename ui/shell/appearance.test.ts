import { describe, expect, it } from 'vitest';
import { ACCENTS, appearanceOf } from './appearance';
import { defaultSettings, type Settings } from './settings';

function look(change: Partial<Settings>) {
  return appearanceOf({ ...defaultSettings(), ...change });
}

describe('appearanceOf', () => {
  it.each(ACCENTS.map((a) => [a.id, a.hue]))('sets the accent hue of %s', (accent, hue) => {
    expect(look({ accent }).vars['--accent-hue']).toBe(String(hue));
  });

  it.each([
    ['the interface font', { uiFont: 'sora' }, '--font-ui', "'Sora Variable', ui-sans-serif, system-ui, sans-serif"],
    ['the code font', { monoFont: 'jetbrains' }, '--font-mono', "'JetBrains Mono Variable', ui-monospace, Consolas, monospace"],
    ['the title font', { titleFont: 'archivo' }, '--font-title', "'Archivo Variable', ui-sans-serif, system-ui, sans-serif"],
  ])('builds the stack of %s with its fallbacks', (_name, change, variable, stack) => {
    expect(look(change as Partial<Settings>).vars[variable]).toBe(stack);
  });

  it("carries the title font's weight, width axis and spacing", () => {
    const { vars } = look({ titleFont: 'archivo' });
    expect([vars['--font-title-weight'], vars['--font-title-variation'], vars['--font-title-tracking']]).toEqual([
      '750',
      "'wdth' 125",
      '-0.02em',
    ]);
  });

  it('marks the document with the glass style and density', () => {
    expect(look({ glass: 'solid', density: 'compact' }).attrs).toEqual({ 'data-glass': 'solid', 'data-density': 'compact' });
  });
});
