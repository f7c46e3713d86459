import type { DiffLineKind } from './diff-parse';

/** The lines a selection is made over, read by index as the diff parser numbers them. */
export interface PickableLines {
  readonly length: number;
  kind(index: number): DiffLineKind;
}

const NO_LINES: PickableLines = { length: 0, kind: () => 'hunk' };

/**
 * The added and deleted lines a user has picked in one diff, and the line the
 * keyboard acts on. It lives apart from the drawn rows, which come and go as the
 * diff scrolls. A press on a line toggles it and starts a drag: every line the
 * drag passes over takes the pressed line's new state. Shift with a press picks
 * every line from the last line pressed to this one.
 */
export class LineSelection {
  /** The picked lines; replaced as a whole on every change. */
  picked = $state.raw<ReadonlySet<number>>(new Set());
  /** The line Space toggles and the arrow keys move, or null. */
  cursor = $state<number | null>(null);

  #lines: () => PickableLines;
  /** Where a Shift+press range starts: the last line pressed or toggled. */
  #anchor: number | null = null;
  #drag: { from: number; on: boolean; before: ReadonlySet<number> } | null = null;

  constructor(lines: () => PickableLines = () => NO_LINES) {
    this.#lines = lines;
  }

  /** Whether line `index` can be picked: an added or deleted line. */
  pickable(index: number): boolean {
    const lines = this.#lines();
    if (index < 0 || index >= lines.length) return false;
    const kind = lines.kind(index);
    return kind === 'add' || kind === 'del';
  }

  get dragging(): boolean {
    return this.#drag !== null;
  }

  /** A press on line `index`'s gutter; false (and nothing changes) for a line that cannot be picked. */
  press(index: number, shift: boolean): boolean {
    if (!this.pickable(index)) return false;
    this.cursor = index;
    if (shift && this.#anchor !== null) {
      this.#drag = { from: this.#anchor, on: true, before: this.picked };
    } else {
      this.#drag = { from: index, on: !this.picked.has(index), before: this.picked };
      this.#anchor = index;
    }
    this.#paint(index);
    return true;
  }

  /** The drag reached line `index`. */
  extend(index: number): void {
    if (!this.#drag || !this.pickable(index)) return;
    this.cursor = index;
    this.#paint(index);
  }

  release(): void {
    this.#drag = null;
  }

  /** Space: toggles the cursor's line. */
  toggleCursor(): void {
    const at = this.cursor;
    if (at === null || !this.pickable(at)) return;
    this.#set(at, !this.picked.has(at));
    this.#anchor = at;
  }

  /** Moves the cursor to the next pickable line in `step`'s direction; from nothing, to the first or last one. */
  moveCursor(step: 1 | -1): number | null {
    const lines = this.#lines();
    let at = this.cursor ?? (step > 0 ? -1 : lines.length);
    for (at += step; at >= 0 && at < lines.length; at += step) {
      if (this.pickable(at)) {
        this.cursor = at;
        break;
      }
    }
    return this.cursor;
  }

  clear(): void {
    this.picked = new Set();
    this.cursor = null;
    this.#anchor = null;
    this.#drag = null;
  }

  /** Gives the lines from the drag's start to `to` the drag's state, the others their state before it. */
  #paint(to: number): void {
    const drag = this.#drag!;
    const next = new Set(drag.before);
    const [low, high] = drag.from <= to ? [drag.from, to] : [to, drag.from];
    for (let i = low; i <= high; i++) {
      if (!this.pickable(i)) continue;
      if (drag.on) next.add(i);
      else next.delete(i);
    }
    this.picked = next;
  }

  #set(index: number, on: boolean): void {
    const next = new Set(this.picked);
    if (on) next.add(index);
    else next.delete(index);
    this.picked = next;
  }
}
