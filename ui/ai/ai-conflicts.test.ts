import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { applyAiResolutions, applyQuestion, fullyResolvedPaths, resolveAllWithAi, suggestionOf } from './ai-conflicts';
import { testEnv } from './test-env';
import { deferred, installFakeCore, type FakeCore } from '../testing/fake-core';
import type { StatusEntry } from '../shell/records';
import { RepoTab, type ToastKind } from '../shell/repo-tab.svelte';

const PATH = '/work/orbit';
const conflictText = (n: number) => `head\n<<<<<<< HEAD\nours ${n}\n=======\ntheirs ${n}\n>>>>>>> feature\ntail\n`;

let core: FakeCore;
let toasts: { kind: ToastKind; title: string; message?: string }[];
let files: Record<string, { text: string | null; binary: boolean }>;
let status: StatusEntry[];
const conflicted = (path: string): StatusEntry => ({ path, oldPath: null, status: 'conflicted', staged: false });

beforeEach(() => {
  toasts = [];
  files = {
    'a.txt': { text: conflictText(1), binary: false },
    'b.txt': { text: conflictText(2), binary: false },
    'logo.png': { text: null, binary: true },
  };
  status = Object.keys(files).map(conflicted);
  core = installFakeCore({
    open_repo: ({ path }) => ({ path, name: 'orbit', head: 'main' }),
    get_log: () => [],
    get_branches: () => [],
    get_status: () => status,
    repo_operation: () => 'merge',
    chats_load: () => null,
    get_conflict_info: () => ({ base: true, ours: true, theirs: true, oursLabel: '', theirsLabel: '' }),
    read_file: ({ file }) => ({ ...files[file as string], size: 1, truncated: false }),
    ai_complete: () => '### CONFLICT 1\ndecision: incoming\nreason: newer',
    write_file: ({ file, content }) => ((files[file as string] = { text: content as string, binary: false }), null),
    stage_files: ({ files: staged }) => ((status = status.filter((e) => !(staged as string[]).includes(e.path))), null),
  });
});

afterEach(() => core.remove());

async function openTab(): Promise<RepoTab> {
  const tab = new RepoTab((kind, title, message) => toasts.push(message === undefined ? { kind, title } : { kind, title, message }));
  await tab.open(PATH);
  return tab;
}

describe('resolving every file with AI', () => {
  it('works two files at a time, counts the binary one as a whole-file choice, and writes nothing', async () => {
    const answers = [deferred<string>(), deferred<string>(), deferred<string>()];
    let asked = 0;
    core.handlers.ai_complete = () => answers[asked++].promise;
    const tab = await openTab();
    const run = resolveAllWithAi(tab, testEnv());
    expect(tab.aiResolving).toEqual({ done: 0, total: 3 });
    await expect.poll(() => asked).toBe(2);
    answers[0].resolve('### CONFLICT 1\ndecision: unsure\nreason: both matter');
    answers[1].resolve('## conflict 1\n**Decision:** Current');
    await run;
    expect(asked).toBe(2);
    expect(tab.aiResolving).toBeNull();
    expect(tab.view).toBe('changes');
    expect(tab.selectedChange?.path).toBe('a.txt');
    expect(toasts).toEqual([
      { kind: 'info', title: 'AI resolved 1 conflict in 2 files', message: '1 left for you · 1 file need a whole-file choice. Review each file, then Mark resolved.' },
    ]);
    expect(fullyResolvedPaths(tab)).toEqual(['b.txt']);
    expect(suggestionOf(tab, 'a.txt')?.outcomes[0][1].answer).toEqual({ decision: 'unsure', reason: 'both matter', lines: null });
    expect(core.calls.some((c) => c.cmd === 'write_file')).toBe(false);
  });

  it('reports a bad answer with the file name, and says when nothing needs the AI', async () => {
    core.handlers.ai_complete = () => 'Sure! Keep both.';
    status = [conflicted('a.txt')];
    const tab = await openTab();
    await resolveAllWithAi(tab, testEnv());
    expect(toasts).toEqual([
      {
        kind: 'error',
        title: "Some files couldn't be resolved with AI",
        message: "a.txt: The AI didn't answer in the expected format. Try again, or pick another model in Settings → AI.",
      },
    ]);
    status = [conflicted('logo.png')];
    await tab.refresh();
    toasts = [];
    await resolveAllWithAi(tab, testEnv());
    expect(toasts).toEqual([
      { kind: 'info', title: 'Nothing for the AI to resolve', message: 'These files need a whole-file choice (deleted on one side, or binary).' },
    ]);
  });
});

describe('applying the AI resolutions', () => {
  it('saves the files the AI resolved and skips one edited since', async () => {
    const tab = await openTab();
    const env = testEnv();
    await resolveAllWithAi(tab, env);
    expect(fullyResolvedPaths(tab)).toEqual(['a.txt', 'b.txt']);
    files['b.txt'] = { text: conflictText(2).replace('tail', 'tail edited by hand'), binary: false };
    toasts = [];
    await applyAiResolutions(tab, env);
    expect(env.confirm).toHaveBeenCalledWith(
      "Save the AI's resolution for 2 files and mark them resolved?\n\n1 other file still needs you.\n\nYou can still check the result in History before continuing the merge, or abort it.",
      'Apply AI resolutions',
      'Apply',
    );
    expect(files['a.txt'].text).toBe('head\ntheirs 1\ntail\n');
    expect(files['b.txt'].text).toContain('<<<<<<< HEAD');
    expect(status.map((e) => e.path)).toEqual(['b.txt', 'logo.png']);
    expect(toasts).toContainEqual({ kind: 'info', title: '1 file was left as is', message: 'They changed since the AI looked at them. Open them to review.' });
  });

  it('does nothing when the user cancels', async () => {
    const tab = await openTab();
    const env = testEnv();
    await resolveAllWithAi(tab, env);
    env.confirm.mockResolvedValue(false);
    await applyAiResolutions(tab, env);
    expect(core.calls.some((c) => c.cmd === 'write_file')).toBe(false);
  });

  it.each([
    [1, 0, 'rebase', "Save the AI's resolution for 1 file and mark it resolved?\n\nYou can still check the result in History before continuing the rebase, or abort it."],
    [2, 3, null, "Save the AI's resolution for 2 files and mark them resolved?\n\n3 other files still need you.\n\nYou can still check the result in History before continuing the merge, or abort it."],
  ])('asks about %i files with %i others left', (n, others, op, text) => {
    expect(applyQuestion(n, others, op)).toBe(text);
  });
});
