import type { BranchInfo, CommitInfo } from '../shell/records';

/** How long the highlight rests on a row before its preview is built. */
export const PREVIEW_DELAY_MS = 90;
export const PREVIEW_LINES = 40;
export const PREVIEW_FILES = 12;

/** The first lines of a text, for the file peek. */
export function firstLines(text: string, count: number = PREVIEW_LINES): string {
  let end = -1;
  for (let i = 0; i < count; i++) {
    end = text.indexOf('\n', end + 1);
    if (end < 0) return text;
  }
  return text.slice(0, end);
}

export function branchKindLabel(branch: BranchInfo): string {
  if (branch.kind === 'remote') return 'Remote branch';
  return branch.isHead ? 'Current branch' : 'Local branch';
}

/** The loaded commit a branch points at: the one whose refs name it. */
export function branchTip(branch: BranchInfo, commits: readonly CommitInfo[]): CommitInfo | null {
  const named = (ref: string) => ref === branch.name || ref === `HEAD -> ${branch.name}`;
  return commits.find((c) => c.refs.some(named)) ?? null;
}
