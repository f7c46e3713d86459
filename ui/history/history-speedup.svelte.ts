import { SvelteSet } from 'svelte/reactivity';
import { errorText } from '../shell/errors';
import { CommitGraphClient, type CommitGraphProgress } from '../shell/repo-client';
import type { LogRead, RepoTab } from '../shell/repo-tab.svelte';
import {
  isSlowLogRead,
  offersSpeedup,
  PROGRESS_POLL_MS,
  speedupBlocker,
  SPEEDUP_TEXTS,
  storedSlowLogReadLine,
} from './speedup-rules';

/** What the offer uses of a tab. */
export type SpeedupTab = Pick<RepoTab, 'repo' | 'remoteOp' | 'operation' | 'pendingCheckout' | 'toast' | 'refresh'>;

// Repositories whose offer was dismissed: not offered again until the interface starts anew.
const dismissed = new SvelteSet<string>();

/**
 * One tab's offer to write a commit-graph after a slow history read, and the
 * write once asked for. It outlives the History view, so a write keeps its
 * progress while another view is shown.
 */
export class HistorySpeedup {
  readonly #tab: SpeedupTab;
  // The repository the offer stands for; null while there is none.
  #offeredFor = $state<string | null>(null);
  running = $state(false);
  cancelling = $state(false);
  progress = $state.raw<CommitGraphProgress | null>(null);
  #seen: LogRead | null = null;
  #cancelAsked = false;
  // Counts writes, so that a progress answer arriving after its write ended is dropped.
  #run = 0;

  constructor(tab: SpeedupTab) {
    this.#tab = tab;
  }

  /** Whether History shows the strip. */
  get shown(): boolean {
    const path = this.#offeredFor;
    return this.running || (path !== null && path === this.#tab.repo?.path && !dismissed.has(path));
  }

  /** Why Speed up is disabled now; null when it is not. */
  get blocker(): string | null {
    return speedupBlocker(this.#tab);
  }

  /** Looks at a log read once: after a slow one, asks the core whether a commit-graph would help. */
  async noteLogRead(read: LogRead | null): Promise<void> {
    if (!read || read === this.#seen) return;
    this.#seen = read;
    if (this.running || dismissed.has(read.path) || !isSlowLogRead(read, storedSlowLogReadLine())) return;
    let offer: boolean;
    try {
      offer = offersSpeedup(await CommitGraphClient.state(read.path));
    } catch {
      // Only an offer is lost: History reads as it did.
      return;
    }
    if (this.running || this.#tab.repo?.path !== read.path) return;
    this.#offeredFor = offer ? read.path : null;
  }

  /** Writes the commit-graph, then reads the history again; a failure says why in a toast. */
  async start(): Promise<void> {
    const path = this.#offeredFor;
    if (path === null || this.running || this.blocker !== null) return;
    const run = ++this.#run;
    this.running = true;
    this.progress = null;
    this.#cancelAsked = false;
    this.#poll(path, run);
    let failure: unknown = null;
    let written = false;
    try {
      await CommitGraphClient.write(path);
      written = true;
    } catch (error) {
      failure = error;
    } finally {
      this.#run++;
      this.running = false;
      this.cancelling = false;
      this.progress = null;
    }
    if (written) {
      this.#offeredFor = null;
      if (this.#tab.repo?.path === path) await this.#tab.refresh();
    } else if (!this.#cancelAsked) {
      this.#tab.toast('error', SPEEDUP_TEXTS.failed, errorText(failure));
    }
  }

  /** Ends the running write; the offer stays. */
  async cancel(): Promise<void> {
    const path = this.#offeredFor;
    if (!this.running || this.cancelling || path === null) return;
    this.cancelling = true;
    this.#cancelAsked = true;
    try {
      await CommitGraphClient.cancel(path);
    } catch (error) {
      this.cancelling = false;
      this.#cancelAsked = false;
      this.#tab.toast('error', SPEEDUP_TEXTS.cancelFailed, errorText(error));
    }
  }

  /** Hides the offer for this repository until the interface starts anew. */
  dismiss(): void {
    if (this.#offeredFor !== null && !this.running) dismissed.add(this.#offeredFor);
  }

  // Asks for progress one interval after each answer, so slow answers never pile up.
  #poll(path: string, run: number): void {
    setTimeout(async () => {
      if (run !== this.#run) return;
      try {
        const progress = await CommitGraphClient.progress(path);
        if (run === this.#run && progress) this.progress = progress;
      } catch {
        // The next answer may do better; the write's own answer tells how it ended.
      }
      this.#poll(path, run);
    }, PROGRESS_POLL_MS);
  }
}

const speedups = new WeakMap<SpeedupTab, HistorySpeedup>();

/** The tab's offer, made on first use. */
export function speedupOf(tab: SpeedupTab): HistorySpeedup {
  let speedup = speedups.get(tab);
  if (!speedup) speedups.set(tab, (speedup = new HistorySpeedup(tab)));
  return speedup;
}
