import type { ImageLoader } from './image-compare';
import { visibleRange, type RowRange } from '../history/rows';
import type { MenuItem } from '../shell/chrome-state.svelte';
import type { BranchInfo, RepoInfo, StatusEntry } from '../shell/records';

export type SectionId = 'conflicts' | 'staged' | 'changes';

/** The three file lists of the Changes view, each in status order. */
export interface StatusSplit {
  conflicts: StatusEntry[];
  staged: StatusEntry[];
  changes: StatusEntry[];
}

export function splitStatus(status: readonly StatusEntry[]): StatusSplit {
  const split: StatusSplit = { conflicts: [], staged: [], changes: [] };
  for (const entry of status) {
    if (entry.staged) split.staged.push(entry);
    else if (entry.status === 'conflicted') split.conflicts.push(entry);
    else split.changes.push(entry);
  }
  return split;
}

/** A file row is the pair of path and staged flag: a file can be both staged and changed again. */
export function sameRow(a: { path: string; staged: boolean } | null, b: { path: string; staged: boolean } | null): boolean {
  return a !== null && b !== null && a.path === b.path && a.staged === b.staged;
}

export function rowKey(entry: { path: string; staged: boolean }): string {
  return `${entry.staged ? 's' : 'u'}:${entry.path}`;
}

/** The entry to select when nothing is: the first conflict, else the first staged entry, else the first other one. */
export function autoSelection(split: StatusSplit): StatusEntry | null {
  return split.conflicts[0] ?? split.staged[0] ?? split.changes[0] ?? null;
}

/** What the composer works out from the lists, the draft and its own flags. */
export interface CommitFacts {
  /** Nothing is staged and something is not: a commit takes every change. */
  allMode: boolean;
  /** The files a commit would take. */
  count: number;
  hasMessage: boolean;
  canCommit: boolean;
}

export function commitFacts(split: StatusSplit, draft: string, amend: boolean, committing: boolean): CommitFacts {
  const unstaged = split.conflicts.length + split.changes.length;
  const allMode = split.staged.length === 0 && unstaged > 0;
  const count = allMode
    ? new Set([...split.conflicts, ...split.changes].map((e) => e.path)).size
    : split.staged.length;
  const hasMessage = draft.trim() !== '';
  const canCommit =
    hasMessage && (count > 0 || amend) && !(allMode && split.conflicts.length > 0) && !committing;
  return { allMode, count, hasMessage, canCommit };
}

function files(n: number): string {
  return n === 1 ? `${n} file` : `${n} files`;
}

export function commitButtonLabel(facts: { allMode: boolean; count: number }, amend: boolean, committing: boolean): string {
  if (committing) return amend ? 'Amending\u2026' : 'Committing\u2026';
  if (amend) return facts.count > 0 ? `Amend with ${files(facts.count)}` : 'Amend last commit';
  if (facts.count === 0) return 'Commit';
  return facts.allMode ? `Commit all ${files(facts.count)}` : `Commit ${files(facts.count)}`;
}

/** The split button's menu, in its fixed order. */
export function commitMenuItems(
  state: { canCommit: boolean; amend: boolean; hasCommits: boolean; canGenerate: boolean; ctrl: string },
  run: { commit: () => void; commitAndPush: () => void; setAmend: (on: boolean) => void; generate: () => void },
): MenuItem[] {
  return [
    { label: 'Commit', icon: 'check', hint: `${state.ctrl}+\u21b5`, disabled: !state.canCommit, run: run.commit },
    { label: 'Commit & Push', icon: 'push', disabled: !state.canCommit, run: run.commitAndPush },
    { kind: 'separator' },
    state.amend
      ? { label: 'Stop amending', icon: 'x', run: () => run.setAmend(false) }
      : { label: 'Amend last commit', icon: 'history', disabled: !state.hasCommits, run: () => run.setAmend(true) },
    { label: 'Generate message with AI', icon: 'sparkles', disabled: !state.canGenerate, run: run.generate },
  ];
}

/** The hint under the commit button: a sentence, the sentence around the AI button's icon, or nothing. */
export type CommitHint = { kind: 'text'; text: string } | { kind: 'ai' } | null;

/** The words either side of the AI icon in the hint shown without a message. */
export const AI_HINT = ['Write a message, or use ', ' to let AI write it.'] as const;

export function commitHint(split: StatusSplit, facts: CommitFacts, amend: boolean): CommitHint {
  const unstaged = split.conflicts.length + split.changes.length;
  if (split.staged.length + unstaged === 0 && !amend) return null;
  if (facts.allMode && split.conflicts.length > 0) {
    return { kind: 'text', text: 'Resolve the conflicted files, or stage only the files you want.' };
  }
  if (facts.hasMessage) {
    if (facts.allMode) {
      return {
        kind: 'text',
        text: 'Nothing is staged, so all changes will be committed. Use + on a file to commit only some.',
      };
    }
    if (unstaged > 0) {
      return { kind: 'text', text: `Only the staged files will be committed. The other ${unstaged} stay for later.` };
    }
    return null;
  }
  return { kind: 'ai' };
}

export function aiButtonTitle(allMode: boolean, stagedCount: number): string {
  return allMode || stagedCount === 0
    ? 'Write the message with AI from all your changes'
    : 'Write the message with AI from the staged changes';
}

function lines(text: string): string[] {
  return text.split(/\r?\n/);
}

/**
 * The message a draft commits as: the first line of the trimmed draft,
 * trimmed, then a blank line and the rest, trimmed, when there is a rest.
 */
export function buildCommitMessage(draft: string): string {
  const [first, ...rest] = lines(draft.trim());
  const summary = first.trim();
  const body = rest.join('\n').trim();
  return body === '' ? summary : `${summary}\n\n${body}`;
}

export const SUMMARY_LIMIT = 72;
export const SUMMARY_TITLE = 'Keep the summary (first line) under 72 characters so it reads well everywhere';

/** The composer's footer: the summary's length and how many description lines follow it. */
export function messageCounts(draft: string): { summary: number; over: boolean; descriptionLines: number } {
  const [first, ...rest] = lines(draft.trim());
  const summary = Array.from(first.trim()).length;
  return {
    summary,
    over: summary > SUMMARY_LIMIT,
    descriptionLines: rest.filter((line) => line.trim() !== '').length,
  };
}

export function descriptionLabel(n: number): string {
  return n === 1 ? '\u00b7 description 1 line' : `\u00b7 description ${n} lines`;
}

/** The current branch's name, else the repository's head, else "HEAD". */
export function branchLabel(headBranch: BranchInfo | null, repo: RepoInfo | null): string {
  return headBranch?.name ?? repo?.head ?? 'HEAD';
}

export function composerPlaceholder(ctrl: string, branch: string): string {
  return `Summary of the change\n\nDescription (optional): what changed and why\n\n${ctrl}+Enter commits on "${branch}"`;
}

/** The message box's height range in pixels, for a window `windowHeight` pixels high. */
export function messageBoxRange(windowHeight: number, enlarged: boolean): { min: number; max: number } {
  const range = enlarged
    ? { min: Math.min(windowHeight * 0.46, 420), max: windowHeight * 0.7 }
    : { min: 116, max: windowHeight * 0.38 };
  return { min: Math.round(range.min), max: Math.round(Math.max(range.min, range.max)) };
}

export const FILE_LIST_RANGE = { min: 240, max: 720 };

/** The file list column: the setting, but never more than 60 % of the view. */
export function fileListWidth(setting: number, viewWidth: number): number {
  return viewWidth > 0 ? Math.round(Math.min(setting, viewWidth * 0.6)) : setting;
}

export interface Confirmation {
  message: string;
  title: string;
  okLabel: string;
}

export function discardConfirmation(entries: readonly { path: string }[]): Confirmation {
  const what = entries.length === 1 ? entries[0].path : `${entries.length} files`;
  return { message: `Discard all changes to ${what}? This cannot be undone.`, title: 'Discard changes', okLabel: 'Discard' };
}

/** The question before picked lines, or one hunk, of a file are thrown away. */
export function discardLinesConfirmation(path: string, scope: 'lines' | 'hunk'): Confirmation {
  return scope === 'hunk'
    ? { message: `Discard this hunk of ${path}? This cannot be undone.`, title: 'Discard hunk', okLabel: 'Discard' }
    : { message: `Discard the selected lines of ${path}? This cannot be undone.`, title: 'Discard lines', okLabel: 'Discard' };
}

export function markResolvedConfirmation(path: string): Confirmation {
  return {
    message: `Mark ${path} as resolved as it is now? Make sure no conflict markers (<<<<<<<) are left in it.`,
    title: 'Mark resolved',
    okLabel: 'Mark resolved',
  };
}

/** Where each side of an image change is read from: a stored blob, the working file, or nowhere. */
export type ImageSource = { blob: string } | { file: string } | null;

export function imageSources(entry: StatusEntry): { before: ImageSource; after: ImageSource } {
  const old = entry.oldPath ?? entry.path;
  if (entry.staged) {
    return {
      before: entry.status === 'added' ? null : { blob: `HEAD:${old}` },
      after: entry.status === 'deleted' ? null : { blob: `:${entry.path}` },
    };
  }
  return {
    before: entry.status === 'untracked' || entry.status === 'added' ? null : { blob: `:${old}` },
    after: entry.status === 'deleted' ? null : { file: entry.path },
  };
}

/** The loader for one side, reading through the given functions. */
export function imageLoader(
  source: ImageSource,
  read: { blob: (spec: string) => Promise<string>; file: (path: string) => Promise<string> },
): ImageLoader | null {
  if (source === null) return null;
  return 'blob' in source ? () => read.blob(source.blob) : () => read.file(source.file);
}

/**
 * The whole message of a commit, out of the text `get_commit_patch` gives:
 * Git's "fuller" header ends at the first empty line, and the message follows
 * with every line indented by four spaces, blank lines included, up to the
 * first line that is not (the statistics' "---", or the end).
 */
export function messageFromPatch(patch: string): string {
  const all = lines(patch);
  let i = all.indexOf('');
  if (i < 0) return '';
  const message: string[] = [];
  for (i++; i < all.length && all[i].startsWith('    '); i++) message.push(all[i].slice(4));
  return message.join('\n').trim();
}

/** How far the AI got with a conflicted file, from its stored suggestion; null without one. */
export function aiProgress(suggestion: unknown): { resolved: number; total: number } | null {
  const outcomes = (suggestion as { outcomes?: unknown } | null)?.outcomes;
  if (!Array.isArray(outcomes) || outcomes.length === 0) return null;
  let resolved = 0;
  for (const pair of outcomes) {
    const outcome = Array.isArray(pair) ? pair[1] : (pair as { outcome?: unknown } | null)?.outcome;
    const choice = (outcome as { choice?: unknown } | null)?.choice;
    if (choice !== null && choice !== undefined) resolved++;
  }
  return { resolved, total: outcomes.length };
}

export function aiProgressTitle(progress: { resolved: number; total: number }): string {
  return progress.resolved === progress.total
    ? 'AI resolved every conflict here; review it or use Apply in the banner'
    : `AI resolved ${progress.resolved} of ${progress.total}; the rest need you`;
}

// ---- the virtual file lists -------------------------------------------------------

export const ROW_HEIGHT = 28;
export const HEADER_HEIGHT = 30;
/** The space between the conflicts and the staged changes. */
export const SECTION_GAP = 8;

export interface SectionBox {
  id: SectionId;
  /** Where the section's first row sits, from the top of the scrolling content. */
  bodyTop: number;
  /** The rows' height together; 0 while folded. */
  bodyHeight: number;
  gapBefore: number;
}

/** Where the shown sections and their rows sit, in order, with the content's whole height. */
export function layoutSections(
  sections: readonly { id: SectionId; count: number; collapsed: boolean }[],
): { boxes: SectionBox[]; height: number } {
  let top = 0;
  const boxes: SectionBox[] = [];
  for (const section of sections) {
    const gapBefore = section.id === 'staged' && boxes.some((b) => b.id === 'conflicts') ? SECTION_GAP : 0;
    top += gapBefore + HEADER_HEIGHT;
    const bodyHeight = section.collapsed ? 0 : section.count * ROW_HEIGHT;
    boxes.push({ id: section.id, bodyTop: top, bodyHeight, gapBefore });
    top += bodyHeight;
  }
  return { boxes, height: top };
}

/** The rows of one section to build for a scroll position: those in view and a margin. */
export function sectionRows(box: SectionBox, scrollTop: number, viewport: number): RowRange {
  const count = box.bodyHeight / ROW_HEIGHT;
  if (count === 0) return { start: 0, end: 0 };
  const range = visibleRange(scrollTop - box.bodyTop, viewport, ROW_HEIGHT, count);
  // Scrolled past the section altogether: none of its rows.
  const start = Math.min(range.start, count);
  return { start, end: Math.max(start, Math.min(count, range.end)) };
}
