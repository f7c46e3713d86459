import type { IconName } from '../shell/icons';
import type { BranchInfo, CommitInfo, TreeEntry } from '../shell/records';
import { rank, rankLowered, type Ranked } from './ranking';
import type { ScopeId } from './scopes';

/** An action of the palette: what it is called and what it does. */
export interface PaletteAction {
  id: string;
  label: string;
  description: string;
  /** The shortcut shown beside it, like "Ctrl 1". */
  keys: string | null;
  icon: IconName;
  run: () => void;
}

export type PaletteItem =
  | { kind: 'action'; action: PaletteAction }
  | { kind: 'branch'; branch: BranchInfo }
  | { kind: 'commit'; commit: CommitInfo }
  | { kind: 'file'; path: string }
  | { kind: 'ask'; text: string; description: string };

export interface PaletteRow {
  key: string;
  item: PaletteItem;
  label: string;
  /** The label's characters to emphasise. */
  hits: number[];
  /** The keys or a hint shown on the right. */
  hint: string | null;
}

export type SourceId = 'actions' | 'branches' | 'commits' | 'files' | 'ask';

export interface PaletteGroup {
  source: SourceId;
  title: string;
  /** The row count shown in the heading; none for the Ask AI group. */
  count: number | null;
  rows: PaletteRow[];
}

/** The project's files with their paths in lower case, worked out once per listing. */
export interface FileIndex {
  paths: string[];
  lowered: string[];
}

const fileIndexes = new WeakMap<readonly TreeEntry[], FileIndex>();

export function fileIndex(tree: readonly TreeEntry[]): FileIndex {
  let index = fileIndexes.get(tree);
  if (!index) {
    const paths = tree.filter((e) => !e.dir).map((e) => e.path);
    index = { paths, lowered: paths.map((p) => p.toLowerCase()) };
    fileIndexes.set(tree, index);
  }
  return index;
}

/** How many rows each source gives: in All (with and without a query), and in its own scope. */
export const LIMITS = {
  actions: { all: 5, allIdle: 6, own: 50 },
  branches: { all: 5, own: 60 },
  commits: { all: 6, own: 80 },
  files: { all: 6, own: 80 },
} as const;

export const ASK_READY = 'Send this to the assistant.';
export const ASK_SET_UP = 'Set up an AI provider first.';

/**
 * The branches the palette offers, in its order: local branches and the remote
 * ones no local branch tracks, the current one first, then the most recently updated.
 */
export function paletteBranches(branches: readonly BranchInfo[]): BranchInfo[] {
  const tracked = new Set(branches.filter((b) => b.kind === 'local' && b.upstream).map((b) => b.upstream));
  return branches
    .filter((b) => b.kind === 'local' || (b.kind === 'remote' && !tracked.has(b.name)))
    .map((branch, order) => ({ branch, order }))
    .sort((a, b) => Number(b.branch.isHead) - Number(a.branch.isHead) || b.branch.updated - a.branch.updated || a.order - b.order)
    .map((e) => e.branch);
}

export interface PaletteInput {
  scope: ScopeId;
  query: string;
  actions: readonly PaletteAction[];
  branches: readonly BranchInfo[];
  commits: readonly CommitInfo[];
  files: FileIndex;
  aiReady: boolean;
}

/** The palette's results: one group per source that has rows, in source order. */
export function paletteResults(input: PaletteInput): PaletteGroup[] {
  const { scope, query } = input;
  const typed = query !== '';
  const all = scope === 'all';
  const groups: PaletteGroup[] = [];
  const add = <T>(source: SourceId, title: string, ranked: Ranked<T>[], row: (r: Ranked<T>) => PaletteRow) => {
    if (ranked.length > 0) groups.push({ source, title, count: ranked.length, rows: ranked.map(row) });
  };

  if (all || scope === 'actions') {
    const limit = all ? (typed ? LIMITS.actions.all : LIMITS.actions.allIdle) : LIMITS.actions.own;
    add('actions', 'Actions', rank(input.actions, (a) => a.label, query, limit), ({ entry, hits }) => ({
      key: `action:${entry.id}`,
      item: { kind: 'action', action: entry },
      label: entry.label,
      hits,
      hint: entry.keys,
    }));
  }
  if (all || scope === 'branches') {
    const limit = all ? LIMITS.branches.all : LIMITS.branches.own;
    add('branches', 'Branches', rank(paletteBranches(input.branches), (b) => b.name, query, limit), ({ entry, hits }) => ({
      key: `branch:${entry.kind}:${entry.name}`,
      item: { kind: 'branch', branch: entry },
      label: entry.name,
      hits,
      hint: entry.isHead ? 'current' : entry.kind === 'remote' ? 'remote' : null,
    }));
  }
  if ((all && typed) || scope === 'commits') {
    const limit = all ? LIMITS.commits.all : LIMITS.commits.own;
    const ranked = rank(input.commits, (c) => `${c.subject} ${c.shortHash} ${c.author}`, query, limit);
    add('commits', 'Commits', ranked, ({ entry, hits }) => ({
      key: `commit:${entry.hash}`,
      item: { kind: 'commit', commit: entry },
      label: entry.subject,
      hits: hits.filter((h) => h < entry.subject.length),
      hint: entry.shortHash,
    }));
  }
  if ((all && typed) || scope === 'files') {
    const limit = all ? LIMITS.files.all : LIMITS.files.own;
    const { paths, lowered } = input.files;
    add('files', 'Files', rankLowered(paths, paths, lowered, query, limit), ({ entry, hits }) => ({
      key: `file:${entry}`,
      item: { kind: 'file', path: entry },
      label: entry,
      hits,
      hint: null,
    }));
  }
  if (typed && (all || scope === 'actions')) {
    const description = input.aiReady ? ASK_READY : ASK_SET_UP;
    groups.push({
      source: 'ask',
      title: 'Ask AI',
      count: null,
      rows: [{ key: 'ask', item: { kind: 'ask', text: query, description }, label: `\u201c${query}\u201d`, hits: [], hint: description }],
    });
  }
  return groups;
}

export function rowsOf(groups: readonly PaletteGroup[]): PaletteRow[] {
  return groups.flatMap((g) => g.rows);
}
