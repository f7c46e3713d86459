import type { RepoOperation } from '../shell/records';
import type { CommitGraphProgress, CommitGraphState } from '../shell/repo-client';
import type { RemoteOp } from '../shell/repo-tab.svelte';
import { readStored } from '../shell/stored';

/** A log read slower than this is worth speeding up. */
export const SLOW_LOG_READ_MS = 300;
/** Local-storage key that moves that line, in milliseconds: for tests and for trying the offer out. */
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

/** The line a log read has to cross: the stored one when it is a usable number, else the default. */
export function slowLogReadLine(stored: unknown): number {
  return typeof stored === 'number' && Number.isFinite(stored) && stored >= 0 ? stored : SLOW_LOG_READ_MS;
}

export function storedSlowLogReadLine(): number {
  return slowLogReadLine(readStored<unknown>(SLOW_LOG_READ_KEY, null));
}

export function isSlowLogRead(ms: number, line: number): boolean {
  return ms > line;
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
