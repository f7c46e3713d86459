import { describe, expect, it } from 'vitest';
import { outcomeOf, parseConflictAnswer } from './conflict-answer';

describe('conflict answers', () => {
  it('reads mixed-case headers and bold decisions, and later sections win', () => {
    const answer = [
      'Some words the model should not have written.',
      '## Conflict 1',
      '**Decision:** Merged',
      '**Reason:** Both add a field.',
      '<<<RESOLUTION ignored text',
      '```ts',
      '  a: 1,',
      '  b: 2,',
      '```',
      'RESOLUTION>>>',
      '#### CONFLICT 2 ',
      'decision: current',
      '### CONFLICT 2',
      'Decision: incoming',
      'reason: the *newer* one',
      '##### CONFLICT 3',
      'decision: both',
    ].join('\r\n');
    const answers = parseConflictAnswer(answer);
    expect([...answers.keys()]).toEqual([1, 2]);
    expect(answers.get(1)).toEqual({ decision: 'merged', reason: 'Both add a field.', lines: ['  a: 1,', '  b: 2,'] });
    expect(answers.get(2)).toEqual({
      decision: 'incoming',
      reason: 'the newer one',
      lines: null,
    });
  });

  it.each([
    ['a decision outside the five', 'decision: keep', 'unsure'],
    ['no decision line', 'reason: unclear', 'unsure'],
    ['a plain decision', 'decision: BOTH', 'both'],
  ])('takes %s', (_name, body, decision) => {
    expect(parseConflictAnswer(`### CONFLICT 1\n${body}`).get(1)?.decision).toBe(decision);
  });

  it('finds nothing in an answer without sections', () => {
    expect(parseConflictAnswer('I think you should keep both.').size).toBe(0);
  });
});

describe('conflict outcomes', () => {
  it.each([
    ['current', { decision: 'current', reason: '', lines: null }, 'ours', null],
    ['incoming', { decision: 'incoming', reason: '', lines: null }, 'theirs', null],
    ['both', { decision: 'both', reason: '', lines: null }, 'both', null],
    ['merged', { decision: 'merged', reason: 'r', lines: ['x', ''] }, 'custom', ['x', '']],
    ['unsure', { decision: 'unsure', reason: 'hard', lines: null }, null, null],
  ] as const)('maps %s', (_name, answer, choice, custom) => {
    const outcome = outcomeOf({ ...answer, lines: answer.lines ? [...answer.lines] : null });
    expect(outcome.choice).toBe(choice);
    expect(outcome.custom).toEqual(custom);
    expect(outcome.answer.decision).toBe(answer.decision);
  });

  it.each([
    ['a merge holding a separator line', ['a', '=======', 'b'], '', "The suggested merge wasn't usable."],
    ['a merge holding an opening marker', ['<<<<<<< HEAD'], 'Tried my best', 'Tried my best'],
    ['a merge without lines', null, '', "The suggested merge wasn't usable."],
  ])('leaves %s for the user', (_name, lines, reason, shown) => {
    const outcome = outcomeOf({ decision: 'merged', reason, lines });
    expect(outcome).toEqual({ choice: null, custom: null, answer: { decision: 'unsure', reason: shown, lines } });
  });

  it('keeps marker-like lines that are not markers', () => {
    expect(outcomeOf({ decision: 'merged', reason: '', lines: ['========', '<<<<<<<x'] }).choice).toBe('custom');
  });

  it('says when the model skipped a conflict', () => {
    expect(outcomeOf(undefined).answer).toEqual({ decision: 'unsure', reason: "The AI didn't answer for this conflict.", lines: null });
  });
});
