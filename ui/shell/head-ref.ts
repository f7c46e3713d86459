/**
 * Where HEAD is, read from a commit's decorations: detached there (`HEAD`) or
 * attached through a branch (`HEAD -> main`). A branch whose name merely
 * begins with the letters (`HEADER`) is not HEAD.
 */
export function isHeadRef(ref: string): boolean {
  return ref === 'HEAD' || ref.startsWith('HEAD -> ');
}

/** Whether HEAD points at the commit carrying these decorations. */
export function isHeadCommit(refs: readonly string[]): boolean {
  return refs.some(isHeadRef);
}

/** The commit HEAD points at, or null when none of them carries it. */
export function findHeadCommit<T extends { refs: readonly string[] }>(commits: readonly T[]): T | null {
  return commits.find((commit) => isHeadCommit(commit.refs)) ?? null;
}
