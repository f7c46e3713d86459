import { providerReady, type AiEnv } from './ai-env';
import {
  DIFF_QUESTIONS,
  explainQuestion,
  modelMessages,
  newConversation,
  REVIEW_QUESTION,
  SAVE_DELAY_MS,
  savedConversations,
  SUMMARIZE_QUESTION,
  WHAT_NEXT_QUESTION,
  type Conversation,
  type DiffQuestionKind,
} from './conversations';
import { assistantSystemPrompt, ATTACHMENT_LIMIT, EFFORT, truncate } from './prompts';
import { errorText } from '../shell/errors';
import type { CommitInfo } from '../shell/records';
import { AiClient, ChatClient, RepoClient } from '../shell/repo-client';
import type { RepoTab } from '../shell/repo-tab.svelte';

// The tab keeps its conversations as plain records; this module owns their shape.
export function conversationsOf(tab: RepoTab): Conversation[] {
  return tab.chats as unknown as Conversation[];
}

export function activeConversation(tab: RepoTab): Conversation | null {
  return conversationsOf(tab).find((c) => c.id === tab.activeChatId) ?? null;
}

export function activeBusy(tab: RepoTab): boolean {
  return tab.activeChatId !== null && tab.busyChats.has(tab.activeChatId);
}

const pendingSaves = new WeakMap<RepoTab, { timer: ReturnType<typeof setTimeout>; path: string }>();

/** Saves the tab's conversations a moment later; a burst of changes writes once. */
export function saveChats(tab: RepoTab): void {
  const path = tab.repo?.path;
  if (!path) return;
  const pending = pendingSaves.get(tab);
  if (pending) clearTimeout(pending.timer);
  const timer = setTimeout(() => {
    pendingSaves.delete(tab);
    // Conversations belong to the repository they were held in.
    if (tab.repo?.path !== path) return;
    const data = savedConversations(path, tab.activeChatId, $state.snapshot(conversationsOf(tab)) as Conversation[]);
    ChatClient.save(path, data).catch((error) => tab.toast('error', "Couldn't save the conversation", errorText(error)));
  }, SAVE_DELAY_MS);
  pendingSaves.set(tab, { timer, path });
}

export function newChat(tab: RepoTab): void {
  tab.activeChatId = null;
  saveChats(tab);
}

export function openChat(tab: RepoTab, id: string): void {
  tab.activeChatId = id;
  saveChats(tab);
}

export function closeChat(tab: RepoTab, id: string): void {
  tab.chats = tab.chats.filter((c) => c.id !== id);
  if (tab.activeChatId === id) tab.activeChatId = null;
  saveChats(tab);
}

/** The active conversation, or a new one titled from the question, made active. */
export function ensureChat(tab: RepoTab, question: string, now: number): Conversation {
  const active = activeConversation(tab);
  if (active) return active;
  const chat = newConversation(question, now);
  tab.chats.push(chat as unknown as (typeof tab.chats)[number]);
  tab.activeChatId = chat.id;
  // The reactive copy the tab now holds, so later changes show.
  return activeConversation(tab)!;
}

/**
 * Puts a question to the model in the active conversation, with the whole
 * conversation so far. The reply goes to the conversation that asked, even
 * when another one is open by the time it comes.
 */
export async function askAssistant(tab: RepoTab, env: AiEnv, question: string, attachment?: string): Promise<void> {
  if (!providerReady(tab, env) || activeBusy(tab)) return;
  const repo = tab.repo;
  env.openAssistant();
  const chat = ensureChat(tab, question, env.now());
  const content = attachment === undefined ? question : `${question}\n\n${attachment}`;
  chat.turns.push({ role: 'user', content, display: question });
  chat.updatedAt = env.now();
  tab.busyChats.add(chat.id);
  saveChats(tab);
  try {
    const system = assistantSystemPrompt(tab);
    const answer = await AiClient.complete(env.config(), system, modelMessages(chat.turns), EFFORT.assistant, repo?.path ?? null);
    chat.turns.push({ role: 'assistant', content: answer.trim() });
  } catch (error) {
    chat.turns.push({ role: 'assistant', content: errorText(error), error: true });
  } finally {
    chat.updatedAt = env.now();
    tab.busyChats.delete(chat.id);
    saveChats(tab);
  }
}

const DIFF_QUESTION_TEXTS: Record<Exclude<DiffQuestionKind, 'explain'>, string> = {
  summarize: SUMMARIZE_QUESTION,
  review: REVIEW_QUESTION,
};

/** Asks about the working diff, the staged diff or one commit's patch, attached under its heading. */
export async function askAboutDiff(tab: RepoTab, env: AiEnv, kind: DiffQuestionKind, commit?: CommitInfo): Promise<void> {
  const repo = tab.repo;
  if (!repo || !providerReady(tab, env)) return;
  if (kind === 'explain' && !commit) return;
  env.openAssistant();
  let material: string;
  try {
    if (kind === 'summarize') material = await RepoClient.workingDiff(repo.path);
    else if (kind === 'review') material = await RepoClient.stagedDiff(repo.path);
    else material = await RepoClient.commitPatch(repo.path, commit!.hash);
  } catch (error) {
    tab.toast('error', "Couldn't read the changes", errorText(error));
    return;
  }
  const { heading, empty } = DIFF_QUESTIONS[kind];
  if (material.trim() === '') {
    tab.toast('info', empty);
    return;
  }
  const question = kind === 'explain' ? explainQuestion(commit!) : DIFF_QUESTION_TEXTS[kind];
  await askAssistant(tab, env, question, `${heading}:\n${truncate(material, heading, ATTACHMENT_LIMIT)}`);
}

export function askWhatNext(tab: RepoTab, env: AiEnv): Promise<void> {
  return askAssistant(tab, env, WHAT_NEXT_QUESTION);
}
