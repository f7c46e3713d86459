import { describe, expect, it } from 'vitest';
import { parseDiff, splitRows } from './diff-parse';
import { DiffViewState, FIRST_SLICE_LINES } from './diff-view.svelte';
import { rewriteDiff } from './sample-diff';

const diffOf = (line: string) => `@@ -1 +1 @@\n-${line};\n+${line} + 1;\n`;
const texts = (view: DiffViewState) => view.parsed.lines.toArray().map((_, i) => view.tokensOf(i).map((p) => p.text).join(''));

describe('DiffViewState', () => {
  it('shows the code plain at once, then coloured when the highlight arrives', async () => {
    const view = new DiffViewState();
    const done = view.update(diffOf('const a = 1'), 'a.ts');
    expect(view.tokensOf(1)).toEqual([{ text: 'const a = 1;', color: null, italic: false, bold: false, hl: false }]);
    await done;
    expect(view.tokensOf(1)[0]).toMatchObject({ text: 'const', color: 'var(--code-keyword)' });
    // The word mark (the added term) survives on the new line.
    expect(view.tokensOf(2).filter((t) => t.hl).map((t) => t.text)).toEqual(['+', ' ', '1']);
  });

  it('drops a highlight that arrives after a newer one was asked for', async () => {
    const view = new DiffViewState();
    const first = view.update(diffOf('const first = 1'), 'a.ts');
    const second = view.update(diffOf('var second'), 'a.ts');
    await Promise.all([first, second]);
    expect(texts(view)).toEqual(['', 'var second;', 'var second + 1;']);
    expect(view.tokensOf(1)[0]).toMatchObject({ text: 'var', color: 'var(--code-keyword)' });
  });

  it('re-highlights for a new path without parsing again', async () => {
    const view = new DiffViewState();
    const diff = diffOf('FROM debian');
    await view.update(diff, 'notes.txt');
    const parsed = view.parsed;
    expect(view.tokensOf(1)[0].color).toBeNull();
    await view.update(diff, 'Dockerfile');
    expect(view.parsed).toBe(parsed);
    expect(view.tokensOf(1)[0]).toMatchObject({ text: 'FROM', color: 'var(--code-keyword)' });
  });

  it('reads a long diff in slices after its first screen, ending as if read whole', async () => {
    const text = rewriteDiff(4_000);
    const view = new DiffViewState();
    const done = view.update(text, 'generated.txt');
    // The first slice ends inside the run of changes, whose pairs are not known yet.
    expect(view.complete).toBe(false);
    expect(view.parsed.lines.length).toBe(FIRST_SLICE_LINES - 3);
    expect(view.tokensOf(1).some((t) => t.hl)).toBe(false);
    await done;
    const whole = parseDiff(text);
    expect(view.complete).toBe(true);
    const { lines, ...counts } = view.parsed;
    expect({ lines: lines.toArray(), ...counts }).toEqual(whole);
    expect(view.splitRows.rows).toEqual(splitRows(whole.lines));
    expect(view.extent).toEqual({ widest: Math.max(...whole.lines.map((l) => l.text.length)), highest: 4_000 });
    // Drawn again once its pair arrived.
    expect(view.tokensOf(1).filter((t) => t.hl).map((t) => t.text)).toEqual(['entry1', 'entry']);
  });
});
