import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import DiffViewer from './DiffViewer.svelte';
import { LINE_HEIGHT } from './diff-rows';
import { PLACEHOLDER_WIDTHS } from './diff-view.svelte';
import { rewriteDiff } from './sample-diff';

afterEach(() => {
  document.body.innerHTML = '';
});

function render(props: Record<string, unknown>) {
  const component = mount(DiffViewer, { target: document.body, props: { path: 'src/a.ts', diff: null, ...props } as never });
  flushSync();
  return () => unmount(component);
}

const text = (selector: string) => [...document.querySelectorAll(selector)].map((e) => e.textContent);

const DIFF = `diff --git a/src/a.ts b/src/a.ts
--- a/src/a.ts
+++ b/src/a.ts
@@ -1,4 +1,2 @@
-const a = 1;
-const b = 2;
-const c = 3;
+const a = 10;
 export { a };
`;

describe('DiffViewer', () => {
  it('shows ten placeholder bars while the first diff loads', () => {
    const close = render({ loading: true });
    expect(PLACEHOLDER_WIDTHS).toEqual([40, 77, 59, 41, 78, 60, 42, 79, 61, 43]);
    expect(document.querySelectorAll('[data-testid="diff-placeholder"] .bar')).toHaveLength(10);
    close();
  });

  it.each([
    ['no diff', { diff: null }, 'Select a file to see its changes'],
    ['a binary diff', { diff: 'diff --git a/i b/i\nBinary files a/i and b/i differ\n' }, 'Binary file, no text preview'],
    ['a mode change only', { diff: 'diff --git a/s b/s\nold mode 100644\nnew mode 100755\n' }, 'No textual changes'],
    [
      'a whitespace-only change while whitespace is ignored',
      { diff: 'diff --git a/s b/s\n', ignoreWhitespace: true },
      'Only whitespace changed',
    ],
  ])('shows %s', (_name, props, message) => {
    const close = render(props);
    expect(text('.notice')).toEqual([message]);
    close();
  });

  it('draws the unified table with counts, signs and numbers', () => {
    const close = render({ diff: DIFF });
    expect(text('.count')).toEqual(['+1', '\u22123']);
    expect(text('.unified .hunk')).toEqual(['@@ -1,4 +1,2 @@']);
    const rows = [...document.querySelectorAll('.unified tr.line')].map((tr) =>
      [...tr.children].map((td) => td.textContent),
    );
    expect(rows).toEqual([
      ['1', '', '\u2212', 'const a = 1;'],
      ['2', '', '\u2212', 'const b = 2;'],
      ['3', '', '\u2212', 'const c = 3;'],
      ['', '1', '+', 'const a = 10;'],
      ['4', '2', ' ', 'export { a };'],
    ]);
    expect(text('.unified .hl')).toEqual(['1', '10']);
    close();
  });

  it('pairs three deletions with one addition in split mode, hatching the empty sides', async () => {
    const close = render({ diff: DIFF, mode: 'split' });
    const rows = [...document.querySelectorAll('.split tr.line')].map((tr) => [...tr.children].map((td) => td.textContent));
    expect(rows).toEqual([
      ['1', 'const a = 1;', '1', 'const a = 10;'],
      ['2', 'const b = 2;', '', ''],
      ['3', 'const c = 3;', '', ''],
      ['4', 'export { a };', '2', 'export { a };'],
    ]);
    expect(document.querySelectorAll('.split td.empty')).toHaveLength(4);
    close();
  });

  it('colours the code once the highlight arrives', async () => {
    const close = render({ diff: DIFF });
    await vi.waitFor(() => {
      flushSync();
      const keyword = [...document.querySelectorAll<HTMLElement>('.unified .code span')].find((s) => s.textContent === 'const');
      expect(keyword?.style.color).toBe('var(--code-keyword)');
    });
    // The word marks survive the highlight.
    expect(text('.unified .hl')).toEqual(['1', '10']);
    close();
  });

  it('switches mode and whitespace through its own controls', () => {
    const close = render({ diff: DIFF });
    const button = (label: string) =>
      [...document.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement;
    expect(button('Ignore whitespace').title).toBe('Hide changes that are only whitespace or indentation');
    button('Split').click();
    flushSync();
    expect(document.querySelector('.split')).not.toBeNull();
    expect(button('Split').getAttribute('aria-pressed')).toBe('true');
    button('Ignore whitespace').click();
    flushSync();
    expect(button('Ignore whitespace').getAttribute('aria-pressed')).toBe('true');
    close();
  });

  it('builds the rows of the first screen of a long diff, with a gap as high as the rest', () => {
    const close = render({ diff: rewriteDiff(900) });
    const rows = document.querySelectorAll('.unified tr[data-row]');
    expect(rows.length).toBeGreaterThan(20);
    expect(rows.length).toBeLessThan(100);
    const gaps = [...document.querySelectorAll<HTMLElement>('.unified tr.gap')].map((gap) => parseFloat(gap.style.height));
    // The hunk header and 1,800 code rows: what is not built is one gap below.
    expect(gaps).toEqual([(1_800 - (rows.length - 1)) * LINE_HEIGHT]);
    close();
  });

  describe('with lines to pick', () => {
    function actions(staged: boolean) {
      const requests: { action: string; scope: string; picked: number[] }[] = [];
      const lineActions = {
        staged,
        run: async (request: { action: string; scope: string; picked: ReadonlySet<number> }) => {
          requests.push({ action: request.action, scope: request.scope, picked: [...request.picked].sort() });
          return true;
        },
      };
      return { requests, lineActions };
    }
    const buttons = () => [...document.querySelectorAll('button')].map((b) => b.textContent);
    const body = () => document.querySelector<HTMLElement>('.body')!;
    const press = (line: number) =>
      document
        .querySelector(`[data-line="${line}"]`)!
        .dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true, button: 0 }));
    const key = (name: string) => body().dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));

    it('wires the gutters, the hunk buttons, the picked bar and the keys to its actions', async () => {
      const { requests, lineActions } = actions(false);
      const close = render({ diff: DIFF, lineActions });
      // The three deletions and the addition, each by its two numbers and its sign.
      expect([...new Set([...document.querySelectorAll<HTMLElement>('[data-line]')].map((c) => c.dataset.line))]).toEqual(['1', '2', '3', '4']);
      expect(buttons()).toContain('Stage hunk');
      expect(buttons()).toContain('Discard hunk');
      press(2);
      flushSync();
      expect(text('[data-testid="picked-count"]')).toEqual(['1 line selected']);
      expect(buttons()).toEqual(expect.arrayContaining(['Stage lines', 'Discard lines']));
      key('ArrowDown');
      key(' ');
      flushSync();
      expect(text('[data-testid="picked-count"]')).toEqual(['2 lines selected']);
      key('s');
      // Done, the action leaves nothing picked.
      await vi.waitFor(() => {
        flushSync();
        expect(text('[data-testid="picked-count"]')).toEqual([]);
      });
      [...document.querySelectorAll<HTMLButtonElement>('.hunk-action')].find((b) => b.textContent === 'Stage hunk')!.click();
      await vi.waitFor(() => expect(requests).toHaveLength(2));
      expect(requests).toEqual([
        { action: 'stage', scope: 'lines', picked: [2, 3] },
        { action: 'stage', scope: 'hunk', picked: [1, 2, 3, 4] },
      ]);
      close();
    });

    it('offers unstaging alone on a staged diff, and U runs it', async () => {
      const { requests, lineActions } = actions(true);
      const close = render({ diff: DIFF, lineActions, mode: 'split' });
      press(4);
      key('s');
      key('u');
      await vi.waitFor(() => expect(requests).toEqual([{ action: 'unstage', scope: 'lines', picked: [4] }]));
      expect(buttons().filter((b) => b?.includes('hunk'))).toEqual(['Unstage hunk']);
      close();
    });

    it.each([
      ['without actions, as in History', {}],
      ['while whitespace is ignored', { lineActions: actions(false).lineActions, ignoreWhitespace: true }],
      ['while the diff is read again', { lineActions: actions(false).lineActions, loading: true }],
    ])('offers nothing %s', (_name, props) => {
      const close = render({ diff: DIFF, ...props });
      expect(document.querySelectorAll('[data-line], .hunk-action')).toHaveLength(0);
      expect(body().tabIndex).toBe(-1);
      close();
    });
  });
});
