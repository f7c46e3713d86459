import { escapeHtml } from '../shell/html';
import { MEASURED_CHARS, type TextFont, type TextWidths } from './text-fit';

/** The elements that give a row's texts their fonts, as the row's cells use them. */
const FONT_MARKUP: Record<TextFont, [string, string]> = {
  regular: ['<span class="subject">', '</span>'],
  bold: ['<span class="subject push">', '</span>'],
  italic: ['<span class="subject pull">', '</span>'],
  name: ['<span class="name">', '</span>'],
  badge: ['<span class="badge"><span class="text">', '</span></span>'],
};

// The probe's own width, by which its measures are brought back to CSS pixels
// whatever the page's zoom.
const PROBE_WIDTH = 1000;

/**
 * Measures each of `MEASURED_CHARS` in each font of a row, in `probe`: an
 * element styled as a row, out of sight. Leaves the probe empty.
 */
export function measureTextWidths(probe: HTMLElement): TextWidths {
  const fonts = Object.keys(FONT_MARKUP) as TextFont[];
  const chars = [...MEASURED_CHARS].map((c) => `<span class="measured">${escapeHtml(c)}</span>`).join('');
  probe.style.width = `${PROBE_WIDTH}px`;
  probe.innerHTML = fonts.map((font) => `<div>${FONT_MARKUP[font][0]}${chars}${FONT_MARKUP[font][1]}</div>`).join('');
  const scale = probe.getBoundingClientRect().width / PROBE_WIDTH || 1;
  const widths = {} as Record<TextFont, number[]>;
  fonts.forEach((font, i) => {
    const spans = probe.children[i].querySelectorAll('.measured');
    widths[font] = Array.from(spans, (span) => span.getBoundingClientRect().width / scale);
  });
  probe.replaceChildren();
  return widths;
}
