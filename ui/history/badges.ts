import type { BranchInfo } from '../shell/records';

export type BadgeKind = 'head' | 'local' | 'tag' | 'remote';

export interface RefBadge {
  label: string;
  kind: BadgeKind;
  synced: boolean;
}

const ORDER: Record<BadgeKind, number> = { head: 0, local: 1, tag: 2, remote: 3 };

// Every row with refs asks for the same branch list's local names; a repository
// with a thousand refs would otherwise rebuild the set for each row in view.
const localNamesOf = new WeakMap<readonly BranchInfo[], ReadonlySet<string>>();

function localBranchNames(branches: readonly BranchInfo[]): ReadonlySet<string> {
  let names = localNamesOf.get(branches);
  if (!names) {
    names = new Set(branches.filter((b) => b.kind === 'local').map((b) => b.name));
    localNamesOf.set(branches, names);
  }
  return names;
}

/**
 * A row's ref badges: a local branch and its remote counterpart on the same
 * commit become one badge carrying the remote mark.
 */
export function refBadges(refs: readonly string[], branches: readonly BranchInfo[]): RefBadge[] {
  const localNames = localBranchNames(branches);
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
    if (ref.startsWith('HEAD')) continue;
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
  if (badge.kind === 'remote') return branches.find((b) => b.kind === 'remote' && b.name === badge.label) ?? null;
  if (badge.kind === 'head' && badge.label === 'HEAD') return null;
  return branches.find((b) => b.kind === 'local' && b.name === badge.label) ?? null;
}
