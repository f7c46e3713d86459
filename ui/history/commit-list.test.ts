// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CommitInfo } from '../shell/records';
import { RepoTab } from '../shell/repo-tab.svelte';
import { branchRecord as branch } from '../testing/records';
import { CLOCK_MS, CommitListState, type ListFonts, type ListScroller } from './commit-list.svelte';
import { DOUBLE_CLICK_MS, inIndexOrder, STILL_MS } from './rows';
import { sampleHistory } from './sample-history';
import type { TextWidths } from './text-fit';

const ROW = 36;
const VIEW = 360;

const commit = (hash: string, parents: string[], refs: string[] = []): CommitInfo => ({
  hash,
  shortHash: hash,
  parents,
  author: 'A',
  email: 'a@x',
  timestamp: 0,
  subject: hash,
  refs,
});

/** A scrolling element that jumps where it is told, smooth or not. */
function scrollerOf(clientHeight = VIEW): ListScroller & { smooth: number[] } {
  return {
    scrollTop: 0,
    clientHeight,
    smooth: [],
    scrollTo({ top }: ScrollToOptions) {
      this.smooth.push(top!);
    },
  };
}

/** A list over a log of `count` commits, `VIEW` pixels high, placed at the top. */
function listOf(count: number) {
  const tab = new RepoTab(() => {});
  tab.commits = sampleHistory(count, 3);
  const list = new CommitListState(tab, () => ROW);
  const scroller = scrollerOf();
  list.scroller = scroller;
  list.viewport = VIEW;
  list.placeAll();
  return { tab, list, scroller };
}

const shown = (list: CommitListState) => list.slots.filter((row) => !row.parked).map((row) => row.index);
const range = (start: number, end: number) => Array.from({ length: end - start }, (_, i) => start + i);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('CommitListState', () => {
  it('draws the graph and the sync marks of the tab’s log, and follows a new log', () => {
    const tab = new RepoTab(() => {});
    const list = new CommitListState(tab, () => ROW);
    expect([list.graph.rows, list.counts]).toEqual([[], { push: 0, pull: 0 }]);

    tab.commits = [commit('c', ['b'], ['HEAD -> main']), commit('b', ['a']), commit('r', ['a'], ['origin/main']), commit('a', [])];
    tab.branches = [branch('main', { isHead: true, upstream: 'origin/main', ahead: 2, behind: 1 }), branch('origin/main', { kind: 'remote' })];
    expect(list.graph.rows).toHaveLength(4);
    expect(list.graph.maxLanes).toBe(2);
    expect(Object.fromEntries(list.sync)).toEqual({ c: 'push', b: 'push', r: 'pull', a: 'synced' });
    expect(list.counts).toEqual({ push: 2, pull: 1 });

    tab.commits = [commit('a', [])];
    expect([list.graph.rows.length, list.graph.maxLanes, list.counts]).toEqual([1, 1, { push: 0, pull: 0 }]);
  });

  it('builds the rows in view at once on a scroll, the overscan a frame later, and puts them in order once still', async () => {
    const { list, scroller } = listOf(2000);
    // 10 rows in view and 8 either side: the top of the list.
    expect(shown(list)).toEqual(range(0, 18));

    scroller.scrollTop = 50 * ROW;
    list.scrolled();
    // The rows now in view are built; the slots of the overscan still show the rows they held.
    expect(shown(list)).toEqual(expect.arrayContaining(range(50, 60)));
    expect(shown(list)).not.toEqual(expect.arrayContaining(range(42, 50)));

    await vi.advanceTimersByTimeAsync(0);
    expect([...shown(list)].sort((a, b) => a - b)).toEqual(range(42, 68));
    expect(inIndexOrder(list.slots)).toBe(false);

    await vi.advanceTimersByTimeAsync(STILL_MS - 1);
    expect(inIndexOrder(list.slots)).toBe(false);
    // A further scroll starts the wait over.
    list.scrolled();
    await vi.advanceTimersByTimeAsync(STILL_MS - 1);
    expect(inIndexOrder(list.slots)).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(inIndexOrder(list.slots)).toBe(true);
    expect(shown(list)).toEqual(range(42, 68));
  });

  it('places nothing after it is disposed', async () => {
    const { list, scroller } = listOf(2000);
    scroller.scrollTop = 50 * ROW;
    list.scrolled();
    const before = list.slots;
    list.dispose();
    await vi.advanceTimersByTimeAsync(STILL_MS);
    expect(list.slots).toBe(before);
  });

  it('takes a second click on the same row within the double-click window as a double click', () => {
    const { list } = listOf(10);
    expect(list.secondClick('a')).toBe(false);
    vi.advanceTimersByTime(DOUBLE_CLICK_MS - 1);
    expect(list.secondClick('a')).toBe(true);
    // A third click starts over.
    expect(list.secondClick('a')).toBe(false);
    vi.advanceTimersByTime(DOUBLE_CLICK_MS);
    expect(list.secondClick('a')).toBe(false);
    expect(list.secondClick('b')).toBe(false);
    expect(list.secondClick('a')).toBe(false);
  });

  it('steps the selection with the arrow keys, scrolling just enough to show it, and clears it with Escape', () => {
    const { tab, list, scroller } = listOf(30);
    const at = (index: number) => tab.commits[index].hash;

    expect(list.key('ArrowDown')).toBe(true);
    expect(tab.selectedHash).toBe(at(0));
    expect(list.key('ArrowUp')).toBe(true);
    expect(tab.selectedHash).toBe(at(0));

    tab.selectedHash = at(9);
    list.key('ArrowDown');
    expect([tab.selectedHash, scroller.scrollTop]).toEqual([at(10), 11 * ROW - VIEW]);
    tab.selectedHash = at(29);
    list.key('ArrowDown');
    expect(tab.selectedHash).toBe(at(29));

    expect(list.key('Escape')).toBe(true);
    expect(tab.selectedHash).toBeNull();
    expect(list.key('Escape')).toBe(false);
    expect(list.key('a')).toBe(false);
  });

  it('brings a selection made elsewhere a third of the way down, and keeps it in view as the list shrinks', async () => {
    const { tab, list, scroller } = listOf(200);
    tab.selectedHash = tab.commits[100].hash;
    list.revealSelection();
    // Measured once the update is in the document.
    expect(scroller.smooth).toEqual([]);
    await vi.advanceTimersByTimeAsync(0);
    const third = 100 * ROW - VIEW / 3;
    expect(scroller.smooth).toEqual([third]);

    // Still on its way there, the list shrinks under the row: the row is kept from where the list is going.
    list.keepSelectionOnShrink(VIEW);
    list.keepSelectionOnShrink(120);
    expect(scroller.scrollTop).toBe(101 * ROW - 120);

    // A row shown already stays where it is.
    scroller.smooth = [];
    tab.selectedHash = tab.commits[98].hash;
    list.revealSelection();
    await vi.advanceTimersByTimeAsync(0);
    expect(scroller.smooth).toEqual([]);
  });

  it('measures the fonts once they are in, and again after a font loads', async () => {
    const { list } = listOf(10);
    const fonts = Object.assign(new EventTarget(), { status: 'loaded' as FontFaceSetLoadStatus, ready: Promise.resolve() });
    const widths = (n: number): TextWidths => ({ regular: [n], bold: [n], italic: [n], name: [n], badge: [n] });
    let measured = 0;
    const stop = list.measureFonts(document.createElement('div'), fonts as unknown as ListFonts, () => widths(++measured));
    expect(list.textWidths).toBeNull();
    await vi.advanceTimersByTimeAsync(16);
    expect(list.textWidths).toEqual(widths(1));

    fonts.status = 'loading';
    fonts.dispatchEvent(new Event('loading'));
    expect(list.textWidths).toBeNull();
    fonts.status = 'loaded';
    fonts.dispatchEvent(new Event('loadingdone'));
    expect(list.textWidths).toEqual(widths(2));

    stop();
    fonts.dispatchEvent(new Event('loading'));
    expect(list.textWidths).toEqual(widths(2));
  });

  it('brings the relative dates up to date every minute until stopped', () => {
    const { list } = listOf(1);
    const stop = list.runClock();
    const start = list.now;
    vi.advanceTimersByTime(CLOCK_MS);
    expect(list.now).toBe(start + CLOCK_MS / 1000);
    stop();
    vi.advanceTimersByTime(CLOCK_MS);
    expect(list.now).toBe(start + CLOCK_MS / 1000);
  });
});
