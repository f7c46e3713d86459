import type { BranchInfo } from '../shell/records';

export type BadgeKind = 'head' | 'local' | 'tag' | 'remote';

export interface RefBadge {
  label: string;
  kind: BadgeKind;
  synced: boolean;
}

const ORDER: Record<BadgeKind, number> = { head: 0, local: 1, tag: 2, remote: 3 };

// Every row with refs asks the same branch list for its branches by name; a
// repository with a thousand refs would otherwise be searched for each badge
// of each row in view.
interface BranchIndex {
  local: ReadonlyMap<string, BranchInfo>;
  remote: ReadonlyMap<string, BranchInfo>;
}

const indexes = new WeakMap<readonly BranchInfo[], BranchIndex>();

/** The branches by name, the first of a name kept, made once per branch list. */
function branchIndex(branches: readonly BranchInfo[]): BranchIndex {
  let index = indexes.get(branches);
  if (!index) {
    const local = new Map<string, BranchInfo>();
    const remote = new Map<string, BranchInfo>();
    for (const branch of branches) {
      const byName = branch.kind === 'local' ? local : branch.kind === 'remote' ? remote : null;
      if (byName && !byName.has(branch.name)) byName.set(branch.name, branch);
    }
    indexes.set(branches, (index = { local, remote }));
  }
  return index;
}

/**
 * A row's ref badges: a local branch and its remote counterpart on the same
 * commit become one badge carrying the remote mark.
 */
export function refBadges(refs: readonly string[], branches: readonly BranchInfo[]): RefBadge[] {
  const localNames = branchIndex(branches).local;
  const badges: RefBadge[] = [];
  const rest: string[] = [];
  for (const ref of refs) {
    if (ref.startsWith('HEAD -> ')) badges.push({ label: ref.slice('HEAD -> '.length), kind: 'head', synced: false });
    else if (ref === 'HEAD') badges.push({ label: 'HEAD', kind: 'head', synced: false });
    else if (ref.startsWith('tag: ')) badges.push({ label: ref.slice('tag: '.length), kind: 'tag', synced: false });
    else if (!ref.includes('/') || localNames.has(ref)) badges.push({ label: ref, kind: 'local', synced: false });
    else rest.push(ref);
  }
  for (const ref of rest) {
    const local = ref.slice(ref.indexOf('/') + 1);
    const twin = badges.find((b) => (b.kind === 'head' || b.kind === 'local') && b.label === local);
    if (twin) twin.synced = true;
    else badges.push({ label: ref, kind: 'remote', synced: false });
  }
  return badges
    .map((b, i) => ({ b, i }))
    .sort((x, y) => ORDER[x.b.kind] - ORDER[y.b.kind] || x.i - y.i)
    .map((x) => x.b);
}

/** The branch record a badge can be dragged as, or null for tags and a bare HEAD. */
export function badgeBranch(badge: RefBadge, branches: readonly BranchInfo[]): BranchInfo | null {
  if (badge.kind === 'tag') return null;
  if (badge.kind === 'remote') return branchIndex(branches).remote.get(badge.label) ?? null;
  if (badge.kind === 'head' && badge.label === 'HEAD') return null;
  return branchIndex(branches).local.get(badge.label) ?? null;
}
