import { describe, expect, it } from 'vitest';
import {
  isSlowLogRead,
  offersSpeedup,
  progressText,
  slowLogReadLine,
  speedupBlocker,
  type TabActivity,
} from './speedup-rules';

describe('the slow-read line', () => {
  it.each([
    ['a long history read at the line', 300, 2000, null, false],
    ['a long history read past it', 301, 2000, null, true],
    ['a quick read', 40, 2000, null, false],
    ['a short history read slowly', 900, 1999, null, false],
    ['a short history past a stored line', 30, 12, 20, true],
    ['a read within a stored line', 10, 2000, 20, false],
  ])('%s', (_name, ms, commits, stored, slow) => {
    expect(isSlowLogRead({ ms, commits }, stored)).toBe(slow);
  });

  it.each([
    ['nothing stored', null, null],
    ['a stored number', 0, 0],
    ['a negative number', -5, null],
    ['text', '20', null],
    ['not a number', Number.NaN, null],
  ])('%s', (_name, stored, line) => {
    expect(slowLogReadLine(stored)).toBe(line);
  });
});

describe('when the offer shows', () => {
  it.each([
    ['no commit-graph', { exists: false, writing: false }, true],
    ['a commit-graph', { exists: true, writing: false }, false],
    ['a write under way elsewhere', { exists: false, writing: true }, false],
  ])('%s', (_name, state, offered) => {
    expect(offersSpeedup(state)).toBe(offered);
  });
});

describe('what keeps Speed up disabled', () => {
  const idle: TabActivity = { remoteOp: null, operation: null, pendingCheckout: null };
  it.each<[string, Partial<TabActivity>, string | null]>([
    ['nothing', {}, null],
    ['a fetch', { remoteOp: 'fetch' }, 'Wait for the fetch to finish.'],
    ['a push', { remoteOp: 'push' }, 'Wait for the push to finish.'],
    ['a merge waiting', { operation: 'merge' }, 'Finish or abort the merge first.'],
    ['a rebase waiting while a pull runs', { operation: 'rebase', remoteOp: 'pull' }, 'Finish or abort the rebase first.'],
    ['a branch switch', { pendingCheckout: 'feature' }, 'Wait for the branch switch to finish.'],
  ])('%s', (_name, activity, blocker) => {
    expect(speedupBlocker({ ...idle, ...activity })).toBe(blocker);
  });
});

describe('the progress line', () => {
  it.each([
    ['before the first report', null, 'Starting…'],
    ['a phase with a total', { phase: 'Computing commit changed paths Bloom filters', percent: 45 }, 'Computing commit changed paths Bloom filters · 45%'],
    ['a phase without one', { phase: 'Expanding reachable commits in commit graph', percent: null }, 'Expanding reachable commits in commit graph'],
  ])('%s', (_name, progress, text) => {
    expect(progressText(progress)).toBe(text);
  });
});
