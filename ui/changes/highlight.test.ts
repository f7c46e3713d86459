import { afterEach, describe, expect, it, vi } from 'vitest';
import { highlight } from './highlight';

afterEach(() => vi.restoreAllMocks());

describe('highlight', () => {
  it('colours a Dockerfile with the docker grammar and the theme variables', async () => {
    const lines = await highlight('FROM debian:12\n# base image\nRUN apt-get update', 'Dockerfile');
    expect(lines).toHaveLength(3);
    expect(lines![0][0]).toMatchObject({ content: 'FROM', color: 'var(--code-keyword)' });
    expect(lines![1][0]).toMatchObject({ color: 'var(--code-comment)', fontStyle: 1 });
    expect(lines!.map((l) => l.map((t) => t.content).join(''))).toEqual(['FROM debian:12', '# base image', 'RUN apt-get update']);
  });

  it('continues a construct across lines, as old and new lines are one text', async () => {
    const lines = await highlight('/* start\nstill a comment */\nconst x = 1;', 'a.ts');
    expect(lines![1][0]).toMatchObject({ content: 'still a comment */', color: 'var(--code-comment)' });
    expect(lines![2][0]).toMatchObject({ content: 'const', color: 'var(--code-keyword)' });
  });

  it('carries a construct across the pieces a long text is tokenised in, and stops when given up', async () => {
    const code = Array.from({ length: 700 }, (_, i) => (i === 150 ? '/* opens' : i === 450 ? 'closes */' : `const v${i} = ${i};`));
    const lines = await highlight(code.join('\n'), 'a.ts');
    expect(lines).toHaveLength(700);
    // Inside the comment past two piece boundaries, and code again after it.
    expect(lines![420][0]).toMatchObject({ content: 'const v420 = 420;', color: 'var(--code-comment)' });
    expect(lines![451][0]).toMatchObject({ content: 'const', color: 'var(--code-keyword)' });
    expect(await highlight('let a = 1;\n'.repeat(7_000), 'a.ts', () => true)).toBeNull();
  });

  it.each([
    ['a file without a grammar', 'x = 1', 'notes.txt'],
    ['a text over 250000 characters', 'x'.repeat(250_001), 'a.ts'],
    ['a text over 8000 lines', 'x\n'.repeat(8000), 'a.ts'],
  ])('shows %s plain', async (_name, text, path) => {
    expect(await highlight(text, path)).toBeNull();
  });

  it('logs a failure and shows the code plain', async () => {
    vi.resetModules();
    vi.doMock('shiki/core', () => ({
      createHighlighterCore: () => Promise.reject(new Error('engine missing')),
    }));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const fresh = await import('./highlight');
    expect(await fresh.highlight('let a = 1', 'a.ts')).toBeNull();
    expect(logged).toHaveBeenCalledWith('Highlighting failed for', 'a.ts', expect.any(Error));
    vi.doUnmock('shiki/core');
  });

  it('highlights a text of exactly 8000 lines', async () => {
    expect(await highlight('x\n'.repeat(7999), 'a.ts')).toHaveLength(8000);
  });
});
