import { afterEach, describe, expect, it } from 'vitest';
import { suggestionOf } from './ai-conflicts';
import { testEnv } from './test-env';
import { ConflictResolverState } from '../changes/conflict-resolver.svelte';
import { deferred, installFakeCore, type FakeCore } from '../testing/fake-core';
import { RepoTab, type ToastKind } from '../shell/repo-tab.svelte';

// The conflict view's side of the AI: its own request, and the suggestion record it shares with the banner.

const REPO = '/work/repo';
const FILE = 'app.ts';
const TEXT = 'a\n<<<<<<< main\nours 1\n=======\ntheirs 1\n>>>>>>> topic\nb\n<<<<<<< main\nours 2\n=======\ntheirs 2\n>>>>>>> topic\nc\n';

let core: FakeCore;
let toasts: { kind: ToastKind; title: string; message?: string }[] = [];

async function loaded(answer: () => unknown) {
  toasts = [];
  core = installFakeCore({
    get_conflict_info: () => ({ base: false, ours: true, theirs: true, oursLabel: 'main', theirsLabel: 'topic' }),
    read_file: () => ({ text: TEXT, binary: false, size: TEXT.length, truncated: false }),
    ai_complete: answer,
  });
  const tab = new RepoTab((kind, title, message) => toasts.push({ kind, title, message }));
  tab.repo = { path: REPO, name: 'repo', head: 'main' };
  const view = new ConflictResolverState(tab, FILE, async () => true);
  await view.load();
  return { tab, view };
}

afterEach(() => core.remove());

describe('the conflict view and the AI', () => {
  it('never replaces a choice made while the AI was answering', async () => {
    const reply = deferred<string>();
    const { tab, view } = await loaded(() => reply.promise);
    const asking = view.resolveWithAi(testEnv());
    expect(view.aiRunning).toBe(true);
    view.decide(0, 'ours');
    reply.resolve(
      '### CONFLICT 1\ndecision: incoming\n### CONFLICT 2\ndecision: merged\nreason: Both lines matter.\n<<<RESOLUTION\nours 2\ntheirs 2\nRESOLUTION>>>',
    );
    await asking;
    expect(view.choices).toEqual(['ours', 'custom']);
    expect(view.custom[1]).toEqual(['ours 2', 'theirs 2']);
    expect([view.decidedText(0), view.decidedText(1)]).toEqual(['kept current', 'AI merged both sides']);
    expect(toasts).toEqual([{ kind: 'success', title: 'AI resolved 1 conflict', message: 'Review them, then Mark resolved.' }]);
    const record = suggestionOf(tab, FILE)!;
    expect(record.text).toBe(TEXT);
    expect(record.outcomes.map(([i, o]) => [i, o.choice, o.byHand ?? false])).toEqual([
      [0, 'ours', true],
      [1, 'custom', false],
    ]);
    view.undo(1);
    expect(suggestionOf(tab, FILE)!.outcomes[1][1].choice).toBeNull();
  });

  it('shows why a conflict was left, and takes a record written by a run over every file', async () => {
    const { tab, view } = await loaded(() => '## Conflict 1\n**Decision:** Unsure\n**Reason:** Both rename the same call.');
    await view.resolveWithAi(testEnv());
    expect(view.choices).toEqual([null, null]);
    expect(view.aiAnswers[0]).toEqual({ decision: 'unsure', reason: 'Both rename the same call.', lines: null });
    expect(view.aiAnswers[1]?.reason).toBe("The AI didn't answer for this conflict.");
    expect(toasts[0]).toEqual({ kind: 'info', title: 'AI left these to you', message: "It wasn't confident about any of them. Each conflict says why." });

    const answer = { decision: 'both' as const, reason: '', lines: null };
    view.takeSuggestion({ text: TEXT, outcomes: [[0, { choice: 'both', custom: null, answer }]], rev: 42 });
    expect(view.choices).toEqual(['both', null]);
    view.takeSuggestion({ text: 'changed since', outcomes: [[1, { choice: 'ours', custom: null, answer }]], rev: 43 });
    expect(view.choices).toEqual(['both', null]);
    expect(tab.aiConflictSuggestions.size).toBe(1);
  });

  it('says so when every conflict already has a choice', async () => {
    const { view } = await loaded(() => 'never asked');
    view.acceptAll('theirs');
    await view.resolveWithAi(testEnv());
    expect(core.calls.some((c) => c.cmd === 'ai_complete')).toBe(false);
    expect(toasts).toEqual([
      { kind: 'info', title: 'Nothing left to resolve', message: 'Every conflict already has a choice. Undo the ones you want the AI to decide.' },
    ]);
  });
});
