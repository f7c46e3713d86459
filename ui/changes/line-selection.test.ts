import { describe, expect, it } from 'vitest';
import type { DiffLineKind } from './diff-parse';
import { LineSelection } from './line-selection.svelte';

// Two hunks: lines 2, 3, 4, 7 and 8 can be picked.
const KINDS: DiffLineKind[] = ['hunk', 'ctx', 'del', 'del', 'add', 'ctx', 'hunk', 'add', 'del', 'ctx'];

type Step =
  | ['press', number]
  | ['shift-press', number]
  | ['drag-to', number]
  | ['release']
  | ['down']
  | ['up']
  | ['space']
  | ['clear'];

const click = (line: number): Step[] => [['press', line], ['release']];

function run(steps: readonly Step[]): LineSelection {
  const selection = new LineSelection(() => ({ length: KINDS.length, kind: (i) => KINDS[i] }));
  for (const [step, line] of steps) {
    if (step === 'press') selection.press(line, false);
    else if (step === 'shift-press') selection.press(line, true);
    else if (step === 'drag-to') selection.extend(line);
    else if (step === 'release') selection.release();
    else if (step === 'down') selection.moveCursor(1);
    else if (step === 'up') selection.moveCursor(-1);
    else if (step === 'space') selection.toggleCursor();
    else selection.clear();
  }
  return selection;
}

describe('LineSelection', () => {
  it.each<[string, Step[], number[], number | null]>([
    ['a click picks a line', click(3), [3], 3],
    ['a second click takes it back', [...click(3), ...click(3)], [], 3],
    ['clicks on context lines and hunk headers do nothing', [...click(1), ...click(0), ...click(5)], [], null],
    ['Shift+click picks the range from the last clicked line, across hunks', [...click(3), ['shift-press', 8], ['release']], [3, 4, 7, 8], 8],
    ['Shift+click upwards', [...click(8), ['shift-press', 3], ['release']], [3, 4, 7, 8], 3],
    ['Shift+click without an earlier click picks one line', [['shift-press', 4], ['release']], [4], 4],
    ['a drag picks the lines it passes', [['press', 2], ['drag-to', 3], ['drag-to', 4], ['release']], [2, 3, 4], 4],
    ['a drag going back gives up the lines it left', [['press', 2], ['drag-to', 7], ['drag-to', 3], ['release']], [2, 3], 3],
    ['a drag over context keeps the cursor on the last pickable line', [['press', 7], ['drag-to', 5], ['release']], [7], 7],
    ['a drag from a picked line takes lines back', [['press', 2], ['drag-to', 8], ['release'], ['press', 4], ['drag-to', 7], ['release']], [2, 3, 8], 7],
    ['a drag after its release changes nothing', [...click(2), ['drag-to', 4]], [2], 2],
    ['the arrows move the cursor over pickable lines only, Space toggles', [['down'], ['down'], ['space'], ['down'], ['down'], ['space'], ['up']], [3, 7], 4],
    ['Up first goes to the last pickable line', [['up'], ['space']], [8], 8],
    ['the cursor stops at the last pickable line', [...click(8), ['down'], ['down']], [8], 8],
    ['Space twice takes the line back', [['down'], ['space'], ['space']], [], 2],
    ['Space without a cursor does nothing', [['space']], [], null],
    ['Shift+click after Space picks from the toggled line', [['down'], ['down'], ['space'], ['shift-press', 7], ['release']], [3, 4, 7], 7],
    ['clear drops the lines and the cursor', [...click(2), ...click(3), ['clear']], [], null],
  ])('%s', (_name, steps, picked, cursor) => {
    const selection = run(steps);
    expect([...selection.picked].sort((a, b) => a - b)).toEqual(picked);
    expect(selection.cursor).toBe(cursor);
  });

  it('replaces its set on every change, so a view drawing it sees each one', () => {
    const selection = run(click(2));
    const before = selection.picked;
    selection.press(3, false);
    expect(selection.picked).not.toBe(before);
    expect([...before]).toEqual([2]);
  });
});
