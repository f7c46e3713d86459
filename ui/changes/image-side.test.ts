import { afterEach, describe, expect, it, vi } from 'vitest';
import { ImageSideState } from './image-side.svelte';

afterEach(() => vi.restoreAllMocks());

const PNG_BASE64 = btoa('fake png bytes');

describe('ImageSideState', () => {
  it('reads the bytes, types them by extension and measures the image', async () => {
    const created = vi.spyOn(URL, 'createObjectURL');
    const side = new ImageSideState(async () => ({ w: 16, h: 8 }));
    await side.load(async () => PNG_BASE64, 'icons/a.png');
    expect(side).toMatchObject({ bytes: 14, w: 16, h: 8, error: null, loading: false, ready: true });
    expect((created.mock.calls[0][0] as Blob).type).toBe('image/png');
  });

  it('shows the read error, or the decode failure', async () => {
    const unreadable = new ImageSideState(async () => ({ w: 1, h: 1 }));
    await unreadable.load(() => Promise.reject('fatal: path not in the commit'), 'a.png');
    expect(unreadable).toMatchObject({ error: 'fatal: path not in the commit', loading: false, url: null });

    const undecodable = new ImageSideState(() => Promise.reject(new Error('bad')));
    await undecodable.load(async () => PNG_BASE64, 'a.png');
    expect(undecodable.error).toBe("Couldn't decode this image.");
  });

  it('ignores a late answer for a replaced loader and releases replaced images', async () => {
    const revoked = vi.spyOn(URL, 'revokeObjectURL');
    let answerSlow!: (value: string) => void;
    const side = new ImageSideState(async () => ({ w: 2, h: 2 }));
    const slow = side.load(() => new Promise((resolve) => (answerSlow = resolve)), 'old.png');
    await side.load(async () => btoa('new'), 'new.png');
    answerSlow(btoa('stale bytes'));
    await slow;
    expect(side.bytes).toBe(3);
    const shown = side.url;
    side.dispose();
    expect(revoked).toHaveBeenCalledWith(shown);
    expect(side.url).toBeNull();
  });
});
