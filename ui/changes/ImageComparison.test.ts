import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ImageComparison from './ImageComparison.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

const bytes = (n: number) => async () => btoa('x'.repeat(n));

async function render(props: Record<string, unknown>, sizes: Record<number, { w: number; h: number }> = {}) {
  let calls = 0;
  const measure = async () => sizes[calls++] ?? { w: 16, h: 16 };
  const component = mount(ImageComparison, {
    target: document.body,
    props: { path: 'icon.png', before: null, after: null, measure, ...props } as never,
  });
  await vi.waitFor(() => {
    flushSync();
    expect(document.querySelector('.spinner')).toBeNull();
  });
  return () => unmount(component);
}

const text = (selector: string) => document.querySelector(selector)?.textContent?.replace(/\s+/g, ' ').trim();

describe('ImageComparison', () => {
  it('says a deleted image was deleted and shows it alone', async () => {
    const close = await render({ before: bytes(10) });
    expect(text('.toolbar')).toBe('This image was deleted.');
    expect(text('figcaption .label')).toBe('Deleted');
    close();
  });

  it('says a new image is new and shows it alone', async () => {
    const close = await render({ after: bytes(10) });
    expect(text('.toolbar')).toBe('This image is new.');
    expect(text('figcaption')).toBe('Added 16 × 16 · 10 B');
    close();
  });

  it('offers the four modes and the size change once both sides are loaded', async () => {
    const close = await render({ before: bytes(1000), after: bytes(1210) }, { 0: { w: 16, h: 16 }, 1: { w: 32, h: 16 } });
    expect([...document.querySelectorAll('.switch button')].map((b) => b.textContent)).toEqual([
      'Side by side',
      'Swipe',
      'Onion skin',
      'Difference',
    ]);
    expect(text('.sizes')).toBe('16×16 → 32×16 · 1000 B → 1.2 KB (+21%)');
    expect(document.querySelector('.sizes .grew')).not.toBeNull();
    // A 16-pixel icon is drawn 32 pixels wide, pixelated.
    const img = document.querySelector<HTMLImageElement>('.panel img')!;
    expect(img.style.width).toBe('32px');
    expect(img.classList.contains('pixelated')).toBe(true);

    (document.querySelectorAll('.switch button')[1] as HTMLButtonElement).click();
    flushSync();
    expect(document.querySelectorAll<HTMLElement>('.frame .layer')[1]?.style.clipPath).toBe('inset(0 50% 0 0)');
    expect(document.querySelector<HTMLElement>('.frame')?.style.aspectRatio).toBe('32 / 16');
    (document.querySelectorAll('.switch button')[2] as HTMLButtonElement).click();
    flushSync();
    expect(text('.blend')).toBe('Blend Before After');
    (document.querySelectorAll('.switch button')[3] as HTMLButtonElement).click();
    flushSync();
    expect(text('.hint')).toBe('Unchanged pixels are black; anything that changed lights up.');
    close();
  });

  it('shows no percentage against an empty old image', async () => {
    const close = await render({ before: bytes(0), after: bytes(300) });
    expect(text('.sizes')).toBe('0 B → 300 B');
    close();
  });
});
