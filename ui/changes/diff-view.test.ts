import { describe, expect, it } from 'vitest';
import { DiffViewState } from './diff-view.svelte';

const diffOf = (line: string) => `@@ -1 +1 @@\n-${line};\n+${line} + 1;\n`;
const texts = (view: DiffViewState) => view.tokens.map((t) => t.map((p) => p.text).join(''));

describe('DiffViewState', () => {
  it('shows the code plain at once, then coloured when the highlight arrives', async () => {
    const view = new DiffViewState();
    const done = view.update(diffOf('const a = 1'), 'a.ts');
    expect(view.tokens[1]).toEqual([{ text: 'const a = 1;', color: null, italic: false, bold: false, hl: false }]);
    await done;
    expect(view.tokens[1][0]).toMatchObject({ text: 'const', color: 'var(--code-keyword)' });
    // The word mark (the added term) survives on the new line.
    expect(view.tokens[2].filter((t) => t.hl).map((t) => t.text)).toEqual(['+', ' ', '1']);
  });

  it('drops a highlight that arrives after a newer one was asked for', async () => {
    const view = new DiffViewState();
    const first = view.update(diffOf('const first = 1'), 'a.ts');
    const second = view.update(diffOf('var second'), 'a.ts');
    await Promise.all([first, second]);
    expect(texts(view)).toEqual(['', 'var second;', 'var second + 1;']);
    expect(view.tokens[1][0]).toMatchObject({ text: 'var', color: 'var(--code-keyword)' });
  });

  it('re-highlights for a new path without parsing again', async () => {
    const view = new DiffViewState();
    const diff = diffOf('FROM debian');
    await view.update(diff, 'notes.txt');
    const parsed = view.parsed;
    expect(view.tokens[1][0].color).toBeNull();
    await view.update(diff, 'Dockerfile');
    expect(view.parsed).toBe(parsed);
    expect(view.tokens[1][0]).toMatchObject({ text: 'FROM', color: 'var(--code-keyword)' });
  });
});
