import type { HighlightToken } from '../changes/line-tokens';

const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
// The theme's colours are its own style variables; plain hex colours pass too.
const COLOUR = /^(?:#[0-9a-f]{3,8}|var\(--code-[a-z-]+\))$/i;

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"]/g, (c) => ESCAPES[c]);
}

/**
 * Highlighted lines as markup, one line per text line: a long file draws far
 * faster as one string than as a component per token. Only the theme's
 * colours pass into the markup; the text is escaped.
 */
export function tokensHtml(lines: readonly (readonly HighlightToken[])[]): string {
  const out: string[] = [];
  for (const line of lines) {
    let html = '';
    for (const token of line) {
      const style: string[] = [];
      if (token.color && COLOUR.test(token.color)) style.push(`color:${token.color}`);
      const font = token.fontStyle ?? 0;
      if (font & 1) style.push('font-style:italic');
      if (font & 2) style.push('font-weight:bold');
      const text = escapeHtml(token.content);
      html += style.length > 0 ? `<span style="${style.join(';')}">${text}</span>` : text;
    }
    out.push(html);
  }
  return out.join('\n');
}
