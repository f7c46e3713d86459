import type { ChromeState } from '../shell/chrome-state.svelte';
import type { BranchInfo } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';
import { dropTarget } from './branch-lists';
import { dropMenuItems } from './ref-menus';

/** A press becomes a drag after the pointer moved this far. */
export const DRAG_THRESHOLD = 6;

/** Removes any text selection from the page. */
function clearTextSelection(selection: Selection | null = window.getSelection()): void {
  if (selection && selection.rangeCount > 0 && !selection.isCollapsed) selection.removeAllRanges();
}

/**
 * A press on a branch never selects text: the pointer would otherwise select a
 * character or two of the name on its way past the drag threshold, before the
 * drag suspends text selection, and that selection would outlive the drag.
 */
function refuseSelection(event: Event): void {
  event.preventDefault();
}

/** The one drag of a branch onto another, from a sidebar row or a history badge. */
class BranchDrag {
  source = $state<BranchInfo | null>(null);
  target = $state<BranchInfo | null>(null);
  x = $state(0);
  y = $state(0);
  /** True once the pointer moved past the threshold. */
  active = $state(false);

  #cleanup: (() => void) | null = null;

  /** Starts watching a press on a branch; it turns into a drag only when the pointer moves. */
  press(event: PointerEvent, branch: BranchInfo, tab: RepoTab, chrome: ChromeState): void {
    if (event.button !== 0 || branch.kind === 'tag' || !tab.repo) return;
    const origin = event.target as Element | null;
    if (origin?.closest('button, [data-no-drag]')) return;
    this.#end();
    const startX = event.clientX;
    const startY = event.clientY;

    const move = (e: PointerEvent) => {
      if (!this.active) {
        if (Math.hypot(e.clientX - startX, e.clientY - startY) < DRAG_THRESHOLD) return;
        this.source = branch;
        this.active = true;
        document.body.classList.add('branch-dragging');
        clearTextSelection();
      }
      this.x = e.clientX;
      this.y = e.clientY;
      const marked = document.elementFromPoint(e.clientX, e.clientY)?.closest<HTMLElement>('[data-drop-branch]');
      const name = marked?.dataset.dropBranch;
      const candidate = name === undefined ? undefined : tab.branches.find((b) => b.kind === 'local' && b.name === name);
      this.target = dropTarget(branch, candidate);
    };
    const up = (e: PointerEvent) => {
      const wasDrag = this.active;
      const target = this.target;
      this.#end();
      if (!wasDrag) return;
      // The click that follows the release belongs to the drag, not to the row under it.
      const swallow = (c: MouseEvent) => {
        c.stopPropagation();
        c.preventDefault();
        clearTextSelection();
      };
      window.addEventListener('click', swallow, { capture: true, once: true });
      setTimeout(() => window.removeEventListener('click', swallow, { capture: true }), 0);
      if (target) chrome.menu = { x: e.clientX, y: e.clientY, items: dropMenuItems(tab, branch, target) };
    };
    const cancel = () => this.#end();
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && this.active) this.#end();
    };
    // Text selection starts on the mouse press that follows this pointer press.
    document.addEventListener('selectstart', refuseSelection, { capture: true });
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', cancel);
    window.addEventListener('keydown', key);
    this.#cleanup = () => {
      document.removeEventListener('selectstart', refuseSelection, { capture: true });
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('pointercancel', cancel);
      window.removeEventListener('keydown', key);
    };
  }

  #end(): void {
    this.#cleanup?.();
    this.#cleanup = null;
    if (this.active) clearTextSelection();
    this.source = null;
    this.target = null;
    this.active = false;
    document.body.classList.remove('branch-dragging');
  }
}

export const branchDrag = new BranchDrag();
