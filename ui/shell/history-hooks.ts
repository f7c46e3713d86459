import type { CommitInfo } from './records';

/** What the history view draws per row; its layout lives with the history view. */
export interface GraphLayout {
  rows: unknown[];
  maxLanes: number;
}

export const EMPTY_GRAPH: GraphLayout = { rows: [], maxLanes: 1 };

/**
 * The history pieces a tab computes on every refresh. The history view
 * installs its own lane layout and sync markers with `installHistoryHooks`;
 * until then a tab keeps an empty graph and no sync markers.
 */
export interface HistoryHooks {
  layoutGraph(commits: CommitInfo[]): GraphLayout;
  computeSync(commits: CommitInfo[], branches: unknown[]): Map<string, unknown>;
}

export const historyHooks: HistoryHooks = {
  layoutGraph: () => EMPTY_GRAPH,
  computeSync: () => new Map(),
};

export function installHistoryHooks(hooks: Partial<HistoryHooks>): void {
  Object.assign(historyHooks, hooks);
}
