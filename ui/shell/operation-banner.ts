import type { RepoOperation, StatusEntry } from './records';

const LABELS: Record<RepoOperation, string> = {
  merge: 'Merge',
  rebase: 'Rebase',
  'cherry-pick': 'Cherry-pick',
  revert: 'Revert',
};

export function operationLabel(operation: RepoOperation): string {
  return LABELS[operation];
}

/** The number of distinct conflicted paths. */
export function conflictCount(status: StatusEntry[]): number {
  return new Set(status.filter((e) => e.status === 'conflicted').map((e) => e.path)).size;
}

export function bannerText(operation: RepoOperation, conflicts: number): string {
  const head = `${operationLabel(operation)} in progress`;
  if (conflicts === 0) return `${head} · no conflicts left. Continue to finish it.`;
  const one = conflicts === 1;
  return `${head} · ${conflicts} conflicted file${one ? '' : 's'}. Resolve ${one ? 'it' : 'them'} in Changes, then continue.`;
}

/** The confirmation asked before an abort. */
export function abortQuestion(operation: RepoOperation): { message: string; title: string; okLabel: string } {
  return {
    message: `Abort the ${operation}? Your branch goes back to how it was before it started.`,
    title: `Abort ${operation}`,
    okLabel: 'Abort',
  };
}

/** The resolve-all button while it works: the file being worked on, of how many. */
export function resolvingText(progress: { done: number; total: number }): string {
  return ` Resolving ${Math.min(progress.done + 1, progress.total)} of ${progress.total}\u2026`;
}

export function applyAiText(files: number): string {
  return ` Apply AI to ${files} file${files === 1 ? '' : 's'}`;
}
