import type { BranchInfo } from '../shell/records';
import { matchName, type Match } from './matcher';

export interface SwitcherEntry {
  branch: BranchInfo;
  match: Match;
}

export const REMOTE_RESULTS_MAX = 60;

function bySwitcherOrder(a: SwitcherEntry, b: SwitcherEntry): number {
  if (a.branch.isHead !== b.branch.isHead) return a.branch.isHead ? -1 : 1;
  if (a.match.contiguous !== b.match.contiguous) return a.match.contiguous ? -1 : 1;
  return b.branch.updated - a.branch.updated;
}

/**
 * The switcher's two groups: local branches, and remote branches that no local
 * branch tracks; current first, then whole-piece matches, then newest.
 */
export function switcherGroups(branches: readonly BranchInfo[], query: string): { local: SwitcherEntry[]; remote: SwitcherEntry[] } {
  const tracked = new Set(branches.filter((b) => b.kind === 'local' && b.upstream).map((b) => b.upstream));
  const pick = (kind: 'local' | 'remote') =>
    branches
      .filter((b) => b.kind === kind && !(kind === 'remote' && tracked.has(b.name)))
      .map((branch) => ({ branch, match: matchName(query, branch.name) }))
      .filter((e): e is SwitcherEntry => e.match !== null)
      .sort(bySwitcherOrder);
  return { local: pick('local'), remote: pick('remote').slice(0, REMOTE_RESULTS_MAX) };
}

export interface BranchFolder {
  name: string;
  branches: { branch: BranchInfo; label: string }[];
}

export interface GroupedBranches {
  top: { branch: BranchInfo; label: string }[];
  folders: BranchFolder[];
}

const collator = new Intl.Collator();

function byGroupOrder(a: { branch: BranchInfo; label: string }, b: { branch: BranchInfo; label: string }): number {
  if (a.branch.isHead !== b.branch.isHead) return a.branch.isHead ? -1 : 1;
  return collator.compare(a.label, b.label);
}

/**
 * Folders by the part before the first "/". Local folders of one branch are
 * dissolved into the top level; remote folders (one per remote) always stay.
 */
export function groupBranches(branches: readonly BranchInfo[], keepSingleFolders: boolean): GroupedBranches {
  const top: { branch: BranchInfo; label: string }[] = [];
  const folders = new Map<string, { branch: BranchInfo; label: string }[]>();
  for (const branch of branches) {
    const slash = branch.name.indexOf('/');
    if (slash < 0) {
      top.push({ branch, label: branch.name });
      continue;
    }
    const folder = branch.name.slice(0, slash);
    const list = folders.get(folder) ?? [];
    list.push({ branch, label: branch.name.slice(slash + 1) });
    folders.set(folder, list);
  }
  const kept: BranchFolder[] = [];
  for (const [name, list] of folders) {
    if (!keepSingleFolders && list.length === 1) top.push({ branch: list[0].branch, label: list[0].branch.name });
    else kept.push({ name, branches: list });
  }
  top.sort(byGroupOrder);
  for (const folder of kept) folder.branches.sort(byGroupOrder);
  kept.sort((a, b) => collator.compare(a.name, b.name));
  return { top, folders: kept };
}

/** Tags, newest first. */
export function sortTags(tags: readonly BranchInfo[]): BranchInfo[] {
  return [...tags].sort((a, b) => b.updated - a.updated);
}

/** Case-insensitive substring filter of the sidebar. */
export function filterRefs(branches: readonly BranchInfo[], filter: string): BranchInfo[] {
  const f = filter.toLowerCase();
  return f === '' ? [...branches] : branches.filter((b) => b.name.toLowerCase().includes(f));
}

/** The first loaded commit a branch or tag row points at. */
export function commitOfRef<C extends { refs: string[] }>(commits: readonly C[], branch: BranchInfo): C | null {
  if (branch.kind === 'tag') return commits.find((c) => c.refs.includes(`tag: ${branch.name}`)) ?? null;
  return commits.find((c) => c.refs.includes(branch.name) || c.refs.includes(`HEAD -> ${branch.name}`)) ?? null;
}

/** A local branch that may receive a drop of `source`, or null. */
export function dropTarget(source: BranchInfo, candidate: BranchInfo | undefined): BranchInfo | null {
  if (!candidate || candidate.kind !== 'local') return null;
  if (candidate.name === source.name && source.kind === 'local') return null;
  if (source.kind === 'remote' && candidate.upstream === source.name) return null;
  return candidate;
}

/** "{ago}" of the fetch button's title. */
export function fetchedAgo(lastFetched: number, now: number): string {
  const seconds = (now - lastFetched) / 1000;
  if (seconds < 60) return 'just now';
  if (seconds < 3600) return `${Math.round(seconds / 60)} min ago`;
  return `${Math.round(seconds / 3600)} h ago`;
}

export type SwitcherItem = { kind: 'branch'; entry: SwitcherEntry; group: 'local' | 'remote' } | { kind: 'create'; name: string };

/** Every row of the switcher in order, the create item last when the text is a new valid name. */
export function switcherItems(branches: readonly BranchInfo[], query: string, nameValid: (name: string) => boolean): SwitcherItem[] {
  const { local, remote } = switcherGroups(branches, query);
  const items: SwitcherItem[] = [
    ...local.map((entry) => ({ kind: 'branch' as const, entry, group: 'local' as const })),
    ...remote.map((entry) => ({ kind: 'branch' as const, entry, group: 'remote' as const })),
  ];
  const name = query.trim();
  if (name !== '' && nameValid(name) && !branches.some((b) => b.kind === 'local' && b.name === name)) {
    items.push({ kind: 'create', name });
  }
  return items;
}

/** Where the highlight starts: the first item that is the create item or not the current branch. */
export function firstHighlight(items: readonly SwitcherItem[]): number {
  const i = items.findIndex((item) => item.kind === 'create' || !item.entry.branch.isHead);
  return Math.max(0, i);
}

/** Rows per block of a long sidebar list: a block far from the view is not built. */
export const ROWS_PER_BLOCK = 40;

/** `items` in consecutive blocks of at most `size`. */
export function inBlocks<T>(items: readonly T[], size = ROWS_PER_BLOCK): T[][] {
  const blocks: T[][] = [];
  for (let start = 0; start < items.length; start += size) blocks.push(items.slice(start, start + size));
  return blocks;
}
