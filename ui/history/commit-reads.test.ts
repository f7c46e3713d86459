import { describe, expect, it } from 'vitest';
import { deferred } from '../testing/fake-core';
import type { StatusEntry } from '../shell/records';
import { CommitReads, KEPT_COMMITS, LARGEST_KEPT_LIST, type DiffRequest } from './commit-reads';

const file = (path: string): StatusEntry => ({ path, oldPath: null, status: 'modified', staged: false });
const diffOf = (path: string): DiffRequest => ({ file: path, oldPath: null, ignoreWhitespace: false });

/** Reads answered by `answer`, counting what was asked. */
function counted(answer: (hash: string) => Promise<StatusEntry[]> | StatusEntry[] = () => [file('a.txt')]) {
  const asked: string[] = [];
  const reads = new CommitReads(
    async (_path, hash) => {
      asked.push(`files ${hash}`);
      return answer(hash);
    },
    async (_path, hash, request) => {
      asked.push(`diff ${hash} ${request.file}${request.ignoreWhitespace ? ' -w' : ''}`);
      return `diff of ${request.file}`;
    },
  );
  return { reads, asked };
}

describe('CommitReads', () => {
  it('makes a read asked for twice while it runs once, and keeps what it read', async () => {
    const list = deferred<StatusEntry[]>();
    const { reads, asked } = counted(() => list.promise);
    const first = reads.files('/r', 'h1');
    const second = reads.files('/r', 'h1');
    expect(reads.readFiles('/r', 'h1')).toBeUndefined();
    list.resolve([file('a.txt')]);
    expect(await first).toBe(await second);
    expect(reads.readFiles('/r', 'h1')).toEqual([file('a.txt')]);

    await reads.diff('/r', 'h1', diffOf('a.txt'));
    await reads.diff('/r', 'h1', diffOf('a.txt'));
    await reads.diff('/r', 'h1', { ...diffOf('a.txt'), ignoreWhitespace: true });
    expect(reads.readDiff('/r', 'h1', diffOf('a.txt'))).toBe('diff of a.txt');
    // The same hash in another repository is another commit.
    await reads.files('/other', 'h1');
    expect(asked).toEqual(['files h1', 'diff h1 a.txt', 'diff h1 a.txt -w', 'files h1']);
  });

  it('keeps neither failures nor very long lists', async () => {
    let fail = true;
    const long = Array.from({ length: LARGEST_KEPT_LIST + 1 }, (_, i) => file(`f${i}`));
    const { reads, asked } = counted((hash) => {
      if (hash === 'long') return long;
      if (fail) throw new Error('fatal: bad object');
      return [file('a.txt')];
    });
    await expect(reads.files('/r', 'h1')).rejects.toThrow('bad object');
    fail = false;
    expect(await reads.files('/r', 'h1')).toEqual([file('a.txt')]);
    expect((await reads.files('/r', 'long')).length).toBe(long.length);
    expect(reads.readFiles('/r', 'long')).toBeUndefined();
    await reads.files('/r', 'long');
    expect(asked).toEqual(['files h1', 'files h1', 'files long', 'files long']);
  });

  it(`keeps the last ${KEPT_COMMITS} commits used`, async () => {
    const { reads } = counted();
    for (let i = 0; i <= KEPT_COMMITS; i++) await reads.files('/r', `h${i}`);
    // h0 is the oldest; using h1 again makes h2 the one to go next.
    expect(reads.readFiles('/r', 'h0')).toBeUndefined();
    await reads.files('/r', 'h1');
    await reads.files('/r', 'extra');
    expect([reads.readFiles('/r', 'h1') !== undefined, reads.readFiles('/r', 'h2')]).toEqual([true, undefined]);
  });

  it('reads a commit ahead: its list, then its first diff unless the first file is a picture', async () => {
    const { reads, asked } = counted((hash) => (hash === 'pic' ? [file('shot.PNG'), file('b.txt')] : [file('a.txt'), file('b.txt')]));
    await reads.readAhead('/r', 'text', false);
    await reads.readAhead('/r', 'pic', false);
    expect(asked).toEqual(['files text', 'diff text a.txt', 'files pic']);
  });
});
