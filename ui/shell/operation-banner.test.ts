import { describe, expect, it } from 'vitest';
import { abortQuestion, applyAiText, bannerText, conflictCount, resolvingText } from './operation-banner';

describe('operation banner texts', () => {
  it.each([
    ['merge', 1, 'Merge in progress · 1 conflicted file. Resolve it in Changes, then continue.'],
    ['rebase', 3, 'Rebase in progress · 3 conflicted files. Resolve them in Changes, then continue.'],
    ['cherry-pick', 0, 'Cherry-pick in progress · no conflicts left. Continue to finish it.'],
    ['revert', 0, 'Revert in progress · no conflicts left. Continue to finish it.'],
  ] as const)('reads right for a %s with %i conflicts', (op, n, text) => {
    expect(bannerText(op, n)).toBe(text);
  });

  it('counts distinct conflicted paths', () => {
    const e = (path: string, status: 'conflicted' | 'modified') => ({ path, oldPath: null, status, staged: false });
    expect(conflictCount([e('a', 'conflicted'), e('a', 'conflicted'), e('b', 'modified'), e('c', 'conflicted')])).toBe(2);
  });

  it('asks before an abort', () => {
    expect(abortQuestion('merge')).toEqual({
      message: 'Abort the merge? Your branch goes back to how it was before it started.',
      title: 'Abort merge',
      okLabel: 'Abort',
    });
  });

  it.each([
    [{ done: 0, total: 3 }, ' Resolving 1 of 3\u2026'],
    [{ done: 3, total: 3 }, ' Resolving 3 of 3\u2026'],
  ])('counts the files of an AI run', (progress, text) => {
    expect(resolvingText(progress)).toBe(text);
  });

  it('offers to apply the AI to a number of files', () => {
    expect(applyAiText(1)).toBe(' Apply AI to 1 file');
    expect(applyAiText(2)).toBe(' Apply AI to 2 files');
  });
});
