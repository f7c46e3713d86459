import { providerReady, type AiEnv } from './ai-env';
import { BAD_FORMAT, outcomeOf, parseConflictAnswer, type ConflictOutcome } from './conflict-answer';
import { buildConflictPrompt, CONFLICT_SYSTEM_PROMPT } from './conflict-prompt';
import { EFFORT } from './prompts';
import { hasMarkers, parseConflictFile, rebuild, type ConflictFile } from '../changes/conflict-file';
import { errorText } from '../shell/errors';
import { lastSegment } from '../shell/platform';
import type { StatusEntry } from '../shell/records';
import { AiClient, RepoClient } from '../shell/repo-client';
import type { RepoTab } from '../shell/repo-tab.svelte';

/** What the AI proposed for one file: the text it saw, an outcome per conflict index, and a stamp of its own. */
export interface ConflictSuggestion {
  text: string;
  outcomes: [number, ConflictOutcome][];
  rev: number;
}

export const RESOLVE_ALL_WORKERS = 2;

export function suggestionRev(now: number = Date.now()): number {
  return now + Math.random();
}

export function suggestionOf(tab: RepoTab, path: string): ConflictSuggestion | undefined {
  return tab.aiConflictSuggestions.get(path) as ConflictSuggestion | undefined;
}

export interface FileRequest {
  path: string;
  file: ConflictFile;
  targets: readonly number[];
  currentName: string;
  incomingName: string;
  rebase: boolean;
  cwd: string | null;
}

/** Asks the model about some conflicts of one file; yields an outcome for each of them, by index. */
export async function requestResolutions(request: FileRequest, env: AiEnv): Promise<Map<number, ConflictOutcome>> {
  const { strategy, instructions } = env.settings().conflicts;
  const built = buildConflictPrompt({ ...request, strategy, instructions });
  if (!built.ok) throw built.error;
  const answer = await AiClient.complete(
    env.config(),
    CONFLICT_SYSTEM_PROMPT,
    [{ role: 'user', content: built.prompt }],
    EFFORT.conflicts,
    request.cwd,
  );
  const answers = parseConflictAnswer(answer);
  if (answers.size === 0) throw BAD_FORMAT;
  return new Map(request.targets.map((index) => [index, outcomeOf(answers.get(index + 1))]));
}

function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

function conflictedPaths(status: readonly StatusEntry[]): string[] {
  return [...new Set(status.filter((e) => e.status === 'conflicted').map((e) => e.path))];
}

/** Conflicted files for which the AI chose something for every conflict. */
export function fullyResolvedPaths(tab: RepoTab): string[] {
  return conflictedPaths(tab.status).filter((path) => {
    const outcomes = suggestionOf(tab, path)?.outcomes ?? [];
    return outcomes.length > 0 && outcomes.every(([, o]) => o.choice !== null);
  });
}

/** The notice after a run over every conflicted file. */
export function resolveAllNotice(
  resolved: number,
  files: number,
  left: number,
  wholeFile: number,
): { kind: 'success' | 'info'; title: string; message: string } {
  const parts: string[] = [];
  if (left > 0) parts.push(`${left} left for you`);
  if (wholeFile > 0) parts.push(`${plural(wholeFile, 'file')} need a whole-file choice`);
  const lead = parts.length > 0 ? `${parts.join(' · ')}. ` : '';
  return {
    kind: parts.length > 0 ? 'info' : 'success',
    title: `AI resolved ${plural(resolved, 'conflict')} in ${plural(files, 'file')}`,
    message: `${lead}Review each file, then Mark resolved.`,
  };
}

/**
 * Proposes resolutions for every conflicted file the AI has not fully
 * resolved yet, two files at a time. Nothing is written: the suggestions
 * wait on the tab for the conflict view and for Apply.
 */
export async function resolveAllWithAi(tab: RepoTab, env: AiEnv): Promise<void> {
  const repo = tab.repo;
  if (!repo || tab.aiResolving) return;
  if (!providerReady(tab, env, 'conflicts')) return;
  const done = new Set(fullyResolvedPaths(tab));
  const targets = conflictedPaths(tab.status).filter((p) => !done.has(p));
  if (targets.length === 0) {
    if (done.size > 0) {
      tab.toast('info', 'Already resolved by AI', 'Use Apply in the merge banner to save them, or review each file.');
    }
    return;
  }
  const rebase = tab.operation === 'rebase';
  const stored: string[] = [];
  const errors: string[] = [];
  let resolved = 0;
  let left = 0;
  let wholeFile = 0;
  tab.aiResolving = { done: 0, total: targets.length };
  const queue = [...targets];

  const resolveOne = async (path: string) => {
    const [info, content] = await Promise.all([
      RepoClient.conflictInfo(repo.path, path),
      RepoClient.readFile(repo.path, path).catch(() => null),
    ]);
    const text = content?.text ?? null;
    const file = text !== null && !content!.binary && !content!.truncated ? parseConflictFile(text) : null;
    if (text === null || !file || file.conflicts.length === 0) {
      wholeFile++;
      return;
    }
    const outcomes = await requestResolutions(
      {
        path,
        file,
        targets: file.conflicts.map((c) => c.index),
        currentName: info.oursLabel || 'Current',
        incomingName: info.theirsLabel || 'Incoming',
        rebase,
        cwd: repo.path,
      },
      env,
    );
    for (const outcome of outcomes.values()) {
      if (outcome.choice !== null) resolved++;
      else left++;
    }
    if (tab.repo?.path !== repo.path) return;
    tab.aiConflictSuggestions.set(path, { text, outcomes: [...outcomes], rev: suggestionRev(env.now()) } satisfies ConflictSuggestion);
    stored.push(path);
  };

  const worker = async () => {
    for (let path = queue.shift(); path !== undefined; path = queue.shift()) {
      try {
        await resolveOne(path);
      } catch (error) {
        errors.push(`${lastSegment(path)}: ${errorText(error)}`);
      } finally {
        if (tab.aiResolving) tab.aiResolving = { ...tab.aiResolving, done: tab.aiResolving.done + 1 };
      }
    }
  };
  try {
    await Promise.all(Array.from({ length: RESOLVE_ALL_WORKERS }, worker));
  } finally {
    tab.aiResolving = null;
  }

  if (stored.length > 0) {
    tab.view = 'changes';
    const first = tab.status.find((e) => e.status === 'conflicted' && stored.includes(e.path));
    if (first) tab.selectedChange = first;
    const notice = resolveAllNotice(resolved, stored.length, left, wholeFile);
    tab.toast(notice.kind, notice.title, notice.message);
  } else if (errors.length === 0) {
    tab.toast('info', 'Nothing for the AI to resolve', 'These files need a whole-file choice (deleted on one side, or binary).');
  }
  if (errors.length > 0) tab.toast('error', "Some files couldn't be resolved with AI", errors.slice(0, 3).join('\n'));
}

/** The confirmation asked before the AI's resolutions are saved. */
export function applyQuestion(files: number, others: number, operation: string | null): string {
  let text = `Save the AI's resolution for ${plural(files, 'file')} and mark ${files === 1 ? 'it' : 'them'} resolved?`;
  if (others > 0) text += `\n\n${others} other file${others === 1 ? ' still needs' : 's still need'} you.`;
  return `${text}\n\nYou can still check the result in History before continuing the ${operation ?? 'merge'}, or abort it.`;
}

/**
 * Saves every file the AI fully resolved, after asking. Each file is read
 * again first: one that changed since the AI saw it, or whose result would
 * still hold markers, is left as it is.
 */
export async function applyAiResolutions(tab: RepoTab, env: AiEnv): Promise<void> {
  const repo = tab.repo;
  if (!repo) return;
  const paths = fullyResolvedPaths(tab);
  if (paths.length === 0) return;
  const others = conflictedPaths(tab.status).length - paths.length;
  const question = applyQuestion(paths.length, others, tab.operation);
  if (!(await env.confirm(question, 'Apply AI resolutions', 'Apply'))) return;

  const queued: { path: string; content: string }[] = [];
  let skipped = 0;
  for (const path of paths) {
    const suggestion = suggestionOf(tab, path);
    const content = await RepoClient.readFile(repo.path, path).catch(() => null);
    const file = content?.text != null && content.text === suggestion?.text ? parseConflictFile(content.text) : null;
    if (!file || !suggestion) {
      skipped++;
      continue;
    }
    const choices = file.conflicts.map(() => null as ConflictOutcome['choice']);
    const custom = file.conflicts.map(() => null as string[] | null);
    for (const [index, outcome] of suggestion.outcomes) {
      if (index < choices.length) {
        choices[index] = outcome.choice;
        custom[index] = outcome.custom;
      }
    }
    const result = rebuild(file, choices, custom);
    if (hasMarkers(result)) skipped++;
    else queued.push({ path, content: result });
  }
  if (queued.length > 0) await tab.saveResolutions(queued);
  if (skipped > 0) {
    tab.toast('info', `${skipped} file${skipped === 1 ? ' was' : 's were'} left as is`, 'They changed since the AI looked at them. Open them to review.');
  }
}
