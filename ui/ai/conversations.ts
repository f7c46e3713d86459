import type { ChatMessage, CommitInfo } from '../shell/records';

export interface Turn {
  role: 'user' | 'assistant';
  /** What the model is sent: the question (with its attachment), the trimmed reply, or an error text. */
  content: string;
  /** What the panel shows for a user turn: the question without its attachment. */
  display?: string;
  /** Set on a reply that failed; its content is the error text. */
  error?: true;
}

export interface Conversation {
  id: string;
  title: string;
  createdAt: number;
  updatedAt: number;
  turns: Turn[];
}

export const TITLE_LIMIT = 60;
export const SAVED_CONVERSATIONS = 50;
export const SAVE_DELAY_MS = 300;

/** The creation time in base 36, a dash and five random base-36 characters. */
export function conversationId(now: number, random: () => number = Math.random): string {
  let tail = '';
  for (let i = 0; i < 5; i++) tail += Math.floor(random() * 36).toString(36);
  return `${now.toString(36)}-${tail}`;
}

/** A conversation's title, from its first question. */
export function conversationTitle(question: string): string {
  const text = question.replace(/\s+/g, ' ').trim();
  if (text === '') return 'New chat';
  return text.length > TITLE_LIMIT ? `${text.slice(0, TITLE_LIMIT - 3)}…` : text;
}

export function newConversation(question: string, now: number, random?: () => number): Conversation {
  return { id: conversationId(now, random), title: conversationTitle(question), createdAt: now, updatedAt: now, turns: [] };
}

/** Newest first. */
export function byRecency(chats: readonly Conversation[]): Conversation[] {
  return [...chats].sort((a, b) => b.updatedAt - a.updatedAt);
}

/** The text `chats_save` keeps for a repository: the most recently updated conversations, newest first. */
export function savedConversations(repo: string, active: string | null, chats: readonly Conversation[]): string {
  return JSON.stringify({ version: 1, repo, active, chats: byRecency(chats).slice(0, SAVED_CONVERSATIONS) });
}

/** The turns the model is sent: failed replies left out, each reduced to its role and content. */
export function modelMessages(turns: readonly Turn[]): ChatMessage[] {
  return turns.filter((t) => !t.error).map((t) => ({ role: t.role, content: t.content }));
}

export function userTurnCount(chat: Conversation): number {
  return chat.turns.filter((t) => t.role === 'user').length;
}

/** The list row's second line after the time: the number of questions, and whether a reply is awaited. */
export function conversationFacts(chat: Conversation, busy: boolean): string {
  const n = userTurnCount(chat);
  return `${n} message${n === 1 ? '' : 's'}${busy ? ' · replying…' : ''}`;
}

export function closeQuestion(title: string): { message: string; title: string; okLabel: string } {
  return { message: `Close \u201c${title}\u201d? The conversation will be deleted.`, title: 'Close conversation', okLabel: 'Close' };
}

export type DiffQuestionKind = 'summarize' | 'review' | 'explain';

/** The material, heading and wording of each question asked about a diff. */
export const DIFF_QUESTIONS: Record<DiffQuestionKind, { heading: string; empty: string }> = {
  summarize: { heading: 'Uncommitted changes', empty: 'No uncommitted changes' },
  review: { heading: 'Staged changes', empty: 'Nothing staged to review' },
  explain: { heading: 'Commit', empty: 'This commit has no changes' },
};

export const SUMMARIZE_QUESTION =
  'Summarize my uncommitted changes: what they do, and whether they belong in one commit or several.';
export const REVIEW_QUESTION =
  'Review my staged changes. Point out bugs, risky edits and anything I may have forgotten, referencing files and lines.';
export const WHAT_NEXT_QUESTION = 'Looking at the state of this repository, what should I do next?';

export function explainQuestion(commit: Pick<CommitInfo, 'shortHash' | 'subject'>): string {
  return `Explain commit ${commit.shortHash} ("${commit.subject}"): what it changes and why it likely matters.`;
}
