import type { BranchInfo, CommitInfo } from '../shell/records';

export type SyncState = 'synced' | 'push' | 'pull';

function refName(ref: string): string | null {
  if (ref.startsWith('tag: ')) return null;
  if (ref.startsWith('HEAD -> ')) return ref.slice('HEAD -> '.length);
  return ref;
}

/**
 * Which loaded commits are on a remote, only local (to push), or only on an
 * upstream a branch is behind (to pull). Walks follow parents even past the
 * loaded list, so a parent map is all they need.
 */
export function computeSync(commits: readonly CommitInfo[], branches: readonly BranchInfo[]): Map<string, SyncState> {
  const sync = new Map<string, SyncState>();
  if (commits.length === 0) return sync;
  const parents = new Map<string, readonly string[]>();
  const tips = new Map<string, string>();
  for (const commit of commits) {
    parents.set(commit.hash, commit.parents);
    for (const ref of commit.refs) {
      const name = refName(ref);
      if (name !== null && !tips.has(name)) tips.set(name, commit.hash);
    }
  }
  const reach = (starts: (string | undefined)[]): Set<string> => {
    const seen = new Set<string>();
    const stack = starts.filter((s): s is string => s !== undefined);
    while (stack.length > 0) {
      const hash = stack.pop()!;
      if (seen.has(hash)) continue;
      seen.add(hash);
      for (const parent of parents.get(hash) ?? []) if (!seen.has(parent)) stack.push(parent);
    }
    return seen;
  };
  const remote = reach(branches.filter((b) => b.kind === 'remote').map((b) => tips.get(b.name)));
  const local = reach(branches.filter((b) => b.kind === 'local').map((b) => tips.get(b.name)));
  for (const hash of remote) sync.set(hash, 'synced');
  for (const hash of local) if (!remote.has(hash)) sync.set(hash, 'push');
  for (const branch of branches) {
    if (branch.kind !== 'local' || !branch.upstream || branch.behind <= 0) continue;
    const mine = reach([tips.get(branch.name)]);
    for (const hash of reach([tips.get(branch.upstream)])) if (!mine.has(hash)) sync.set(hash, 'pull');
  }
  return sync;
}
