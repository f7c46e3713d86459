// Replies are lightly formatted Markdown. The output is inserted as markup,
// so every piece of the reply is escaped before any tag is added.

/** Escapes text for element content and double-quoted attributes. */
export function escapeReply(text: string): string {
  return text.replace(/[&<>"]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&quot;'));
}

const FENCE_OPEN = /^\s*`{3,}([A-Za-z0-9+\-_]*)/;
const FENCE_CLOSE = /^\s*`{3,}\s*$/;
const HEADING = /^#{1,4}\s+(.*\S.*)$/;
const BULLET_ITEM = /^\s*[-*+]\s+(.*)$/;
const NUMBERED_ITEM = /^\s*(\d+)[.)]\s+(.*)$/;
const CONTINUATION = /^ {2,}\S/;
const SPANS = /`([^`\n]+)`|\[([^\]\n]+)\]\(([^)\s]*)\)/g;

function emphasis(escaped: string): string {
  return escaped
    .replace(/\*\*(.+?)\*\*/g, '<strong>$1</strong>')
    .replace(/(?<![\w*])\*([^*\n]+?)\*(?!\w)/g, '<em>$1</em>');
}

/** One line's text: code spans, bold, italic and links that show their target but go nowhere. */
export function inlineMarkup(text: string): string {
  let out = '';
  let at = 0;
  for (const m of text.matchAll(SPANS)) {
    out += emphasis(escapeReply(text.slice(at, m.index)));
    if (m[1] !== undefined) out += `<code>${escapeReply(m[1])}</code>`;
    else out += `<span class="link" title="${escapeReply(m[3])}">${emphasis(escapeReply(m[2]))}</span>`;
    at = m.index + m[0].length;
  }
  return out + emphasis(escapeReply(text.slice(at)));
}

function codeBlock(name: string, code: string[]): string {
  return (
    `<div class="code-block"><div class="code-head"><span>${escapeReply(name || 'code')}</span>` +
    `<button type="button" class="copy">Copy</button></div>` +
    `<pre><code>${escapeReply(code.join('\n'))}</code></pre></div>`
  );
}

/** A reply as markup: code blocks, headings, lists and paragraphs. */
export function renderReply(reply: string): string {
  const lines = reply.replace(/\r\n/g, '\n').split('\n');
  const out: string[] = [];
  let paragraph: string[] = [];
  let list: { tag: 'ul' | 'ol'; start: number; items: string[] } | null = null;

  const endParagraph = () => {
    if (paragraph.length > 0) out.push(`<p>${paragraph.map(inlineMarkup).join('<br>')}</p>`);
    paragraph = [];
  };
  const endList = () => {
    if (!list) return;
    const start = list.tag === 'ol' && list.start !== 1 ? ` start="${list.start}"` : '';
    out.push(`<${list.tag}${start}>${list.items.map((item) => `<li>${inlineMarkup(item)}</li>`).join('')}</${list.tag}>`);
    list = null;
  };

  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const fence = FENCE_OPEN.exec(line);
    if (fence) {
      endParagraph();
      endList();
      const code: string[] = [];
      for (i++; i < lines.length && !FENCE_CLOSE.test(lines[i]); i++) code.push(lines[i]);
      out.push(codeBlock(fence[1], code));
      continue;
    }
    if (line.trim() === '') {
      endParagraph();
      endList();
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      endParagraph();
      endList();
      out.push(`<h4>${inlineMarkup(heading[1].trim())}</h4>`);
      continue;
    }
    const bullet = BULLET_ITEM.exec(line);
    const numbered = bullet ? null : NUMBERED_ITEM.exec(line);
    if (bullet || numbered) {
      endParagraph();
      const tag = bullet ? 'ul' : 'ol';
      if (list && list.tag !== tag) endList();
      list ??= { tag, start: numbered ? Number(numbered[1]) : 1, items: [] };
      list.items.push(bullet ? bullet[1] : numbered![2]);
      continue;
    }
    if (list && CONTINUATION.test(line)) {
      list.items[list.items.length - 1] += ` ${line.trim()}`;
      continue;
    }
    endList();
    paragraph.push(line);
  }
  endParagraph();
  endList();
  return out.join('');
}
