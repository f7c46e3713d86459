import { describe, expect, it } from 'vitest';
import type { FileContent } from '../shell/records';
import { FileReadState } from './file-read.svelte';

const content = (text: string): FileContent => ({ text, binary: false, size: text.length, truncated: false });

/** A read whose answers the test hands out itself, in any order. */
function pending() {
  const waiting = new Map<string, ((value: FileContent) => void)[]>();
  const read = (file: string) =>
    new Promise<FileContent>((done) => waiting.set(file, [...(waiting.get(file) ?? []), done]));
  const answer = (file: string, value: FileContent) => waiting.get(file)!.shift()!(value);
  return { read, answer };
}

describe('FileReadState', () => {
  it('drops an answer for a file no longer shown', async () => {
    const { read, answer } = pending();
    const state = new FileReadState(read, async () => null);
    const first = state.load('a.txt');
    const second = state.load('b.txt');
    answer('b.txt', content('b'));
    answer('a.txt', content('a'));
    await Promise.all([first, second]);
    expect(state.path).toBe('b.txt');
    expect(state.content?.text).toBe('b');
  });

  it('keeps the last answer while the same file is read again, and colours a text once', async () => {
    const { read, answer } = pending();
    let coloured = 0;
    const state = new FileReadState(read, async (text) => (coloured++, [[{ content: text }]]));
    const first = state.load('a.ts');
    answer('a.ts', content('x'));
    await first;
    const again = state.load('a.ts');
    expect(state.content?.text).toBe('x');
    answer('a.ts', content('x'));
    await again;
    expect(coloured).toBe(1);
    expect(state.tokens).toEqual([[{ content: 'x' }]]);
  });

  it('shows a failure as its text', async () => {
    const state = new FileReadState(() => Promise.reject(new Error('No such file or directory')), async () => null);
    await state.load('gone.txt');
    expect(state.error).toBe('No such file or directory');
    expect(state.content).toBeNull();
  });
});
