import { tick } from 'svelte';
import type { RepoTab } from '../shell/repo-tab.svelte';
import { layoutGraph, type GraphLayout } from './graph-layout';
import {
  assignSlots,
  DOUBLE_CLICK_MS,
  inIndexOrder,
  keepRowOnShrink,
  scrollToShow,
  scrollToThird,
  slotCount,
  STILL_MS,
  visibleRange,
  type RowSlot,
} from './rows';
import { computeSync, type SyncState } from './sync';
import type { TextWidths } from './text-fit';
import { measureTextWidths } from './text-probe';

/** What the list reads and moves of its scrolling element. */
export interface ListScroller {
  scrollTop: number;
  readonly clientHeight: number;
  scrollTo(options: ScrollToOptions): void;
}

/** What the list reads of the document's fonts. */
export type ListFonts = Pick<FontFaceSet, 'status' | 'ready' | 'addEventListener' | 'removeEventListener'>;

/** How often the relative dates of the rows are brought up to date. */
export const CLOCK_MS = 60_000;

/**
 * The history list's state apart from its drawing: the graph and sync marks of
 * the tab's log, the rows built for the scroll position, the double-click
 * window, keyboard stepping, and the fonts' measured widths.
 */
export class CommitListState {
  readonly #tab: RepoTab;
  readonly #rowHeight: () => number;

  /** The scrolling element, once it is in the document. */
  scroller = $state.raw<ListScroller | null>(null);
  /** The height of the scrolling element. */
  viewport = $state(0);
  // The rows built, each in a slot it keeps while it stays in range; a slot whose
  // row scrolled away shows the row that arrives in it. A scroll rewrites the
  // rows coming into view at once and the rest of the overscan a frame later,
  // and leaves the rows where they are in the document until the list has been
  // still for a moment; anything else (size, density, a new log) places the
  // whole range in order straight away.
  slots = $state.raw<RowSlot[]>([]);
  /** The widths of the rows' fonts; null while they are unknown, and every text clips. */
  textWidths = $state.raw<TextWidths | null>(null);
  /** The time relative dates are counted to, in seconds. */
  now = $state(Date.now() / 1000);

  graph = $derived(this.#graph());
  sync = $derived(this.#sync());
  selectedIndex = $derived(this.#selectedIndex());
  // The loaded commits marked; the sync map also holds parents just beyond the log.
  counts = $derived(this.#counts());

  #scrollTop = 0;
  #keptFor = 0;
  /** Where a smooth scroll to the selection is taking the list, until it ends. */
  #scrollingTo: number | null = null;
  #overscanTimer: ReturnType<typeof setTimeout> | null = null;
  #stillTimer: ReturnType<typeof setTimeout> | null = null;
  #lastClick: { hash: string; at: number } | null = null;

  constructor(tab: RepoTab, rowHeight: () => number) {
    this.#tab = tab;
    this.#rowHeight = rowHeight;
  }

  get rowHeight(): number {
    return this.#rowHeight();
  }

  #graph(): GraphLayout {
    return layoutGraph(this.#tab.commits);
  }

  #sync(): Map<string, SyncState> {
    return computeSync(this.#tab.commits, this.#tab.branches);
  }

  #selectedIndex(): number {
    const hash = this.#tab.selectedHash;
    return hash ? this.#tab.commits.findIndex((c) => c.hash === hash) : -1;
  }

  #counts(): { push: number; pull: number } {
    let push = 0;
    let pull = 0;
    for (const commit of this.#tab.commits) {
      const state = this.sync.get(commit.hash);
      if (state === 'push') push++;
      else if (state === 'pull') pull++;
    }
    return { push, pull };
  }

  #place(eagerAll: boolean, ordered: boolean): void {
    const count = this.#tab.commits.length;
    const rowHeight = this.rowHeight;
    const full = visibleRange(this.#scrollTop, this.viewport, rowHeight, count);
    const eager = eagerAll ? full : visibleRange(this.#scrollTop, this.viewport, rowHeight, count, 0);
    this.slots = assignSlots(this.slots, full, eager, slotCount(this.viewport, rowHeight), ordered);
    if (!eagerAll && this.#overscanTimer === null && this.slots.some((row) => row.index < full.start || row.index >= full.end)) {
      this.#overscanTimer = setTimeout(() => {
        this.#overscanTimer = null;
        this.#place(true, false);
      });
    }
  }

  /** Places the whole range in order: after a change of size, density or log. */
  placeAll(): void {
    this.#place(true, true);
  }

  /** After a scroll: the rows coming into view now, the overscan next, the document order once still. */
  scrolled(): void {
    if (!this.scroller) return;
    this.#scrollTop = this.scroller.scrollTop;
    this.#place(false, false);
    if (this.#stillTimer !== null) clearTimeout(this.#stillTimer);
    this.#stillTimer = setTimeout(() => {
      this.#stillTimer = null;
      if (!inIndexOrder(this.slots)) this.#place(true, true);
    }, STILL_MS);
  }

  scrollEnded(): void {
    this.#scrollingTo = null;
  }

  /**
   * The selected row stays in view when the list gets shorter: the details
   * opened below it, or a banner appeared above the views. Called before the
   * rows are placed for the new height, so they are placed at the new scroll position.
   */
  keepSelectionOnShrink(height: number): void {
    const before = this.#keptFor;
    this.#keptFor = height;
    const list = this.scroller;
    if (!list || this.selectedIndex < 0) return;
    // While a smooth scroll to the selection is under way, it is where the list is going.
    const top = keepRowOnShrink(this.selectedIndex, this.rowHeight, this.#scrollingTo ?? list.scrollTop, before, height);
    if (top === null) return;
    this.#scrollingTo = null;
    list.scrollTop = top;
    this.#scrollTop = list.scrollTop;
  }

  /**
   * Brings the selection into view a third of the way down. Measured once the
   * whole update is in the document (the details panel may just have opened),
   * so reading the list's size costs no extra layout.
   */
  revealSelection(): void {
    const index = this.selectedIndex;
    const list = this.scroller;
    if (index < 0 || !list) return;
    void tick().then(() => {
      if (index !== this.selectedIndex) return;
      const top = scrollToThird(index, this.rowHeight, list.scrollTop, list.clientHeight);
      if (top === null) return;
      this.#scrollingTo = top;
      list.scrollTo({ top, behavior: 'smooth' });
    });
  }

  /** A click on a row: whether it is the second click on that row within the double-click window. */
  secondClick(hash: string): boolean {
    const at = performance.now();
    if (this.#lastClick && this.#lastClick.hash === hash && at - this.#lastClick.at < DOUBLE_CLICK_MS) {
      this.#lastClick = null;
      return true;
    }
    this.#lastClick = { hash, at };
    return false;
  }

  /** The arrow keys step the selection, keeping it in view, and Escape clears it; true when the key was used. */
  key(key: string): boolean {
    const tab = this.#tab;
    const count = tab.commits.length;
    if ((key === 'ArrowDown' || key === 'ArrowUp') && count > 0) {
      const step = key === 'ArrowDown' ? 1 : -1;
      const index = Math.min(count - 1, Math.max(0, (this.selectedIndex < 0 ? -1 : this.selectedIndex) + step));
      const list = this.scroller;
      if (list) {
        const top = scrollToShow(index, this.rowHeight, list.scrollTop, list.clientHeight);
        if (top !== null) list.scrollTop = top;
      }
      tab.selectedHash = tab.commits[index].hash;
      return true;
    }
    if (key === 'Escape' && tab.selectedHash) {
      tab.selectedHash = null;
      return true;
    }
    return false;
  }

  /**
   * Measures the widths of the rows' fonts once the fonts are in, forgets them
   * while a font loads and measures again when it is in. Returns the stop.
   */
  measureFonts(probe: HTMLElement, fonts: ListFonts, measure: (probe: HTMLElement) => TextWidths = measureTextWidths): () => void {
    let current = true;
    const take = () => {
      if (current) this.textWidths = fonts.status === 'loaded' ? measure(probe) : null;
    };
    const forget = () => (this.textWidths = null);
    void fonts.ready.then(() => requestAnimationFrame(take));
    fonts.addEventListener('loading', forget);
    fonts.addEventListener('loadingdone', take);
    return () => {
      current = false;
      fonts.removeEventListener('loading', forget);
      fonts.removeEventListener('loadingdone', take);
    };
  }

  /** Keeps `now` current for the relative dates. Returns the stop. */
  runClock(): () => void {
    const timer = setInterval(() => (this.now = Date.now() / 1000), CLOCK_MS);
    return () => clearInterval(timer);
  }

  /** Stops the placing still pending. */
  dispose(): void {
    if (this.#overscanTimer !== null) clearTimeout(this.#overscanTimer);
    if (this.#stillTimer !== null) clearTimeout(this.#stillTimer);
    this.#overscanTimer = null;
    this.#stillTimer = null;
  }
}
