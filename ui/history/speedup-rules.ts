import type { RepoOperation } from '../shell/records';
import type { CommitGraphProgress, CommitGraphState } from '../shell/repo-client';
import { LOG_LIMIT } from '../shell/repo-client';
import type { RemoteOp } from '../shell/repo-tab.svelte';
import { readStored } from '../shell/stored';

/** A log read slower than this is worth speeding up. */
export const SLOW_LOG_READ_MS = 300;
/**
 * A history at least this long fills the page the log reads: long enough for a commit-graph to
 * matter. A shorter one that reads slowly waits for a busy machine, which a commit-graph
 * would not change.
 */
export const LONG_HISTORY_COMMITS = LOG_LIMIT;
/**
 * Local-storage key that moves the line, in milliseconds, for any length of history: for tests
 * and for trying the offer out.
 */
export const SLOW_LOG_READ_KEY = 'tarn.slowLogReadMs';
/** How often a running write is asked how far it got. */
export const PROGRESS_POLL_MS = 250;

export const SPEEDUP_TEXTS = {
  offer: "This repository's history can load faster.",
  start: 'Speed up',
  running: 'Speeding up the history',
  cancel: 'Cancel',
  dismiss: 'Dismiss',
  failed: "Couldn't speed up the history",
  cancelFailed: "Couldn't cancel",
} as const;

/** The line a stored value moves the read to, when it is a usable number. */
export function slowLogReadLine(stored: unknown): number | null {
  return typeof stored === 'number' && Number.isFinite(stored) && stored >= 0 ? stored : null;
}

export function storedSlowLogReadLine(): number | null {
  return slowLogReadLine(readStored<unknown>(SLOW_LOG_READ_KEY, null));
}

/** Whether a log read of `commits` commits that took `ms` is worth speeding up. */
export function isSlowLogRead(read: { ms: number; commits: number }, storedLine: number | null): boolean {
  if (storedLine !== null) return read.ms > storedLine;
  return read.ms > SLOW_LOG_READ_MS && read.commits >= LONG_HISTORY_COMMITS;
}

/** After a slow read: offer the write when there is no commit-graph and nobody writes one. */
export function offersSpeedup(state: CommitGraphState): boolean {
  return !state.exists && !state.writing;
}

/** What of a tab can keep the write from starting. */
export interface TabActivity {
  remoteOp: RemoteOp | null;
  operation: RepoOperation | null;
  pendingCheckout: string | null;
}

/** Why the write cannot start now, said on the disabled button; null when it can. */
export function speedupBlocker(tab: TabActivity): string | null {
  if (tab.operation) return `Finish or abort the ${tab.operation} first.`;
  if (tab.remoteOp) return `Wait for the ${tab.remoteOp} to finish.`;
  if (tab.pendingCheckout !== null) return 'Wait for the branch switch to finish.';
  return null;
}

/** The running write's phase as Git names it, with its percent when the phase has a total. */
export function progressText(progress: CommitGraphProgress | null): string {
  if (!progress) return 'Starting…';
  return progress.percent === null ? progress.phase : `${progress.phase} · ${progress.percent}%`;
}
