import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { activeConversation, askAboutDiff, askAssistant, closeChat, conversationsOf, newChat, openChat } from './assistant.svelte';
import { writeCommitMessage } from './commit-message';
import { testEnv } from './test-env';
import { deferred, installFakeCore, type FakeCore } from '../testing/fake-core';
import { RepoTab, type ToastKind } from '../shell/repo-tab.svelte';

const PATH = '/work/orbit';
let core: FakeCore;
let toasts: { kind: ToastKind; title: string; message?: string }[];
let saved: string | null;

beforeEach(() => {
  // Saves wait on a timer; fake ones keep them from outliving a test.
  vi.useFakeTimers();
  toasts = [];
  saved = null;
  core = installFakeCore({
    open_repo: ({ path }) => ({ path, name: 'orbit', head: 'main' }),
    get_log: () => [],
    get_branches: () => [],
    get_status: () => [{ path: 'a.txt', oldPath: null, status: 'modified', staged: true }],
    repo_operation: () => null,
    chats_load: () => saved,
    chats_save: ({ data }) => ((saved = data as string), null),
    get_staged_diff: () => '',
    get_working_diff: () => '',
  });
});

afterEach(() => {
  core.remove();
  vi.useRealTimers();
});

async function openTab(): Promise<RepoTab> {
  const tab = new RepoTab((kind, title, message) => toasts.push(message === undefined ? { kind, title } : { kind, title, message }));
  await tab.open(PATH);
  return tab;
}

const completions = () => core.calls.filter((c) => c.cmd === 'ai_complete');
const saves = () => core.calls.filter((c) => c.cmd === 'chats_save');

describe('asking the assistant', () => {
  it('keeps the reply trimmed, shows the question without its attachment, and saves once after a burst', async () => {
    core.handlers.get_working_diff = () => 'diff --git a/a.txt b/a.txt\n+new';
    core.handlers.ai_complete = () => '  It adds a line.  \n';
    const tab = await openTab();
    const env = testEnv();
    await askAboutDiff(tab, env, 'summarize');
    const chat = activeConversation(tab)!;
    expect(chat.title).toBe('Summarize my uncommitted changes: what they do, and wheth…');
    expect(chat.turns).toEqual([
      {
        role: 'user',
        content:
          'Summarize my uncommitted changes: what they do, and whether they belong in one commit or several.\n\nUncommitted changes:\ndiff --git a/a.txt b/a.txt\n+new',
        display: 'Summarize my uncommitted changes: what they do, and whether they belong in one commit or several.',
      },
      { role: 'assistant', content: 'It adds a line.' },
    ]);
    const [call] = completions();
    expect(call.args.effort).toBe('medium');
    expect(call.args.cwd).toBe(PATH);
    expect(String(call.args.system)).toContain('Current state of the repository:\nRepository: orbit\n');
    expect(saves()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(300);
    expect(saves()).toHaveLength(1);
    expect(JSON.parse(saved!).chats[0].turns[1].content).toBe('It adds a line.');
  });

  it('brings conversations back, and opens a new one when the saved active one is gone', async () => {
    saved = JSON.stringify({ version: 1, repo: PATH, active: 'gone', chats: [{ id: 'a', title: 'A', createdAt: 1, updatedAt: 2, turns: [] }] });
    const tab = await openTab();
    await vi.waitFor(() => expect(conversationsOf(tab)).toHaveLength(1));
    expect(tab.activeChatId).toBeNull();
  });

  it('sends the reply to the conversation that asked, while another can ask too', async () => {
    const first = deferred<string>();
    const answers = [first.promise, Promise.resolve('second answer')];
    core.handlers.ai_complete = () => answers.shift();
    const tab = await openTab();
    const env = testEnv();
    const asking = askAssistant(tab, env, 'First question');
    const firstId = tab.activeChatId!;
    expect(tab.busyChats.has(firstId)).toBe(true);
    await askAssistant(tab, env, 'Ignored while busy');
    expect(completions()).toHaveLength(1);
    newChat(tab);
    await askAssistant(tab, env, 'Second question');
    const secondId = tab.activeChatId!;
    expect(secondId).not.toBe(firstId);
    first.resolve('first answer');
    await asking;
    const byId = (id: string) => conversationsOf(tab).find((c) => c.id === id)!;
    expect(byId(firstId).turns.map((t) => t.content)).toEqual(['First question', 'first answer']);
    expect(byId(secondId).turns.map((t) => t.content)).toEqual(['Second question', 'second answer']);
    expect(tab.busyChats.size).toBe(0);
    openChat(tab, firstId);
    closeChat(tab, firstId);
    expect(tab.activeChatId).toBeNull();
    expect(conversationsOf(tab).map((c) => c.id)).toEqual([secondId]);
  });

  it('records a failure as an error turn that is never sent back', async () => {
    const replies: (() => string)[] = [
      () => {
        throw "Couldn't reach the AI provider.";
      },
      () => 'fine',
    ];
    core.handlers.ai_complete = () => replies.shift()!();
    const tab = await openTab();
    const env = testEnv();
    await askAssistant(tab, env, 'One');
    expect(activeConversation(tab)!.turns[1]).toEqual({ role: 'assistant', content: "Couldn't reach the AI provider.", error: true });
    await askAssistant(tab, env, 'Two');
    expect(completions()[1].args.messages).toEqual([
      { role: 'user', content: 'One' },
      { role: 'user', content: 'Two' },
    ]);
  });

  it('opens the AI settings instead when no provider is chosen', async () => {
    const tab = await openTab();
    const env = testEnv({ provider: 'none' });
    await askAssistant(tab, env, 'Hello');
    expect(env.openAiSettings).toHaveBeenCalled();
    expect(toasts).toEqual([{ kind: 'info', title: 'Set up the AI assistant', message: 'Choose a provider to enable AI features.' }]);
    expect(conversationsOf(tab)).toHaveLength(0);
  });

  it.each([
    ['review', 'Nothing staged to review'],
    ['summarize', 'No uncommitted changes'],
  ] as const)('says so when there is nothing to %s', async (kind, title) => {
    const tab = await openTab();
    await askAboutDiff(tab, testEnv(), kind);
    expect(toasts).toEqual([{ kind: 'info', title }]);
    expect(completions()).toHaveLength(0);
  });
});

describe('writing a commit message', () => {
  it('falls back to every change when nothing is staged and asks with low effort', async () => {
    core.handlers.get_working_diff = () => 'WORKING';
    core.handlers.ai_complete = () => "Here's the message:\n```\nAdd a line\n\n- So a.txt says more\n```";
    const tab = await openTab();
    expect(await writeCommitMessage(tab, testEnv())).toEqual({ summary: 'Add a line', description: '- So a.txt says more' });
    const [call] = completions();
    expect(call.args.effort).toBe('low');
    expect((call.args.messages as { content: string }[])[0].content).toMatch(/Files in this commit:\n- modified: a.txt\n\nChanges to commit:\nWORKING$/);
  });

  it.each([
    ['nothing to describe', (): string => 'never', { kind: 'info', title: 'Nothing to commit', message: 'Your working tree is clean.' }],
    [
      'an answer without a summary',
      (): string => '```\n```',
      { kind: 'error', title: "Couldn't generate a message", message: "The model didn't return a commit message." },
    ],
  ] as const)('yields nothing for %s', async (name, answer, toast) => {
    if (name !== 'nothing to describe') core.handlers.get_staged_diff = () => 'STAGED';
    core.handlers.ai_complete = answer;
    const tab = await openTab();
    expect(await writeCommitMessage(tab, testEnv())).toBeNull();
    expect(toasts).toEqual([toast]);
  });
});
