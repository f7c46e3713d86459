import { SvelteSet } from 'svelte/reactivity';
import {
  aiButtonTitle,
  autoSelection,
  buildCommitMessage,
  commitButtonLabel,
  commitFacts,
  commitHint,
  discardConfirmation,
  discardLinesConfirmation,
  imageLoader,
  imageSources,
  markResolvedConfirmation,
  messageFromPatch,
  sameRow,
  splitStatus,
  type Confirmation,
  type SectionId,
} from './changes-view';
import { diffAfter, sameDiff } from './diff-after';
import type { ImageLoader } from './image-compare';
import { LINE_FAILURE_TITLES, PATCH_DIRECTIONS, type LineActions, type LineRequest } from './line-actions';
import { buildLinePatch } from './line-patch';
import { applyLinePatch } from './patch-client';
import { isImagePath } from '../history/rows';
import { errorText } from '../shell/errors';
import type { StatusEntry } from '../shell/records';
import { RepoClient } from '../shell/repo-client';
import type { RepoTab } from '../shell/repo-tab.svelte';

export type ConfirmFn = (message: string, title: string, okLabel: string) => Promise<boolean>;

/**
 * What the Changes view keeps of its own while it is shown: folded sections,
 * amend mode, the committing flag, the message box's size and the diff of
 * the selected file. The draft, the selection and the lists live in the tab;
 * every change goes through the tab's operations.
 */
export class ChangesState {
  readonly collapsed = new SvelteSet<SectionId>();
  amend = $state(false);
  committing = $state(false);
  generating = $state(false);
  enlarged = $state(false);
  /** Grows whenever the message box should take the focus. */
  focusRequests = $state(0);

  diff = $state<string | null>(null);
  diffError = $state<string | null>(null);
  diffLoading = $state(false);

  split = $derived(splitStatus(this.tab.status));
  facts = $derived(commitFacts(this.split, this.tab.draftMessage, this.amend, this.committing));
  buttonLabel = $derived(commitButtonLabel(this.facts, this.amend, this.committing));
  hint = $derived(commitHint(this.split, this.facts, this.amend));
  aiTitle = $derived(aiButtonTitle(this.facts.allMode, this.split.staged.length));

  #request = 0;
  #images: { key: string; before: ImageLoader | null; after: ImageLoader | null } | null = null;
  /** The entry the shown diff belongs to, and whether it was read ignoring whitespace. */
  #shown: StatusEntry | null = null;
  #shownIgnoringWhitespace = false;
  /** A read of the shown diff begun as soon as this view changed the file, for the refresh after it to take. */
  #earlyRead: { entry: StatusEntry; ignoreWhitespace: boolean; request: number; done: Promise<void> } | null = null;
  #disposed = false;

  #tab: RepoTab;
  #confirm: ConfirmFn;

  constructor(tab: RepoTab, confirm: ConfirmFn) {
    this.#tab = tab;
    this.#confirm = confirm;
  }

  // An accessor, so that the derived fields above may name it: they are worked out only when read.
  get tab(): RepoTab {
    return this.#tab;
  }

  get empty(): boolean {
    return this.tab.status.length === 0;
  }

  toggleSection(id: SectionId): void {
    if (this.collapsed.has(id)) this.collapsed.delete(id);
    else this.collapsed.add(id);
  }

  isSelected(entry: StatusEntry): boolean {
    return sameRow(this.tab.selectedChange, entry);
  }

  select(entry: StatusEntry): void {
    this.tab.selectedChange = entry;
  }

  /** Selects the first conflict, staged or other entry while nothing is selected. */
  autoSelect(): void {
    if (this.tab.selectedChange === null && !this.empty) this.tab.selectedChange = autoSelection(this.split);
  }

  focusMessage(): void {
    this.focusRequests++;
  }

  clearMessage(): void {
    this.tab.draftMessage = '';
    this.focusMessage();
  }

  toggleEnlarged(): void {
    this.enlarged = !this.enlarged;
    this.focusMessage();
  }

  /**
   * Amend mode. Turned on over a blank draft, it brings back the HEAD commit's
   * message: its subject at once, then the whole message with its body once
   * Git has given it, unless the draft was edited meanwhile.
   */
  setAmend(on: boolean): void {
    const head = this.tab.headCommit;
    if (on && !head) return;
    this.amend = on;
    this.focusMessage();
    if (!on || !head || this.tab.draftMessage.trim() !== '') return;
    const repo = this.tab.repo;
    this.tab.draftMessage = head.subject;
    if (!repo) return;
    RepoClient.commitPatch(repo.path, head.hash).then(
      (patch) => {
        const message = messageFromPatch(patch);
        const untouched = this.tab.repo?.path === repo.path && this.tab.draftMessage === head.subject;
        if (!this.#disposed && this.amend && untouched && message !== '') this.tab.draftMessage = message;
      },
      // The subject stays: the body is a convenience.
      () => undefined,
    );
  }

  /**
   * Commits the draft: in all-mode every change is staged first. Afterwards
   * amend mode ends and, when asked, the branch is pushed. A failure keeps
   * the draft and amend mode for another try.
   */
  async commit(push = false): Promise<boolean> {
    if (!this.facts.canCommit) return false;
    this.committing = true;
    const message = buildCommitMessage(this.tab.draftMessage);
    const amend = this.amend;
    let ok = false;
    try {
      const stageFirst = this.facts.allMode ? [...this.split.conflicts, ...this.split.changes] : [];
      if (stageFirst.length === 0 || (await this.tab.stage(stageFirst))) ok = await this.tab.commit(message, amend);
    } finally {
      this.committing = false;
    }
    if (!ok) return false;
    this.amend = false;
    if (push) await this.tab.remote('push');
    return true;
  }

  stage(entries: StatusEntry[]): Promise<boolean> {
    return this.tab.stage(entries);
  }

  unstage(entries: StatusEntry[]): Promise<boolean> {
    return this.tab.unstage(entries);
  }

  async #confirmed(question: Confirmation): Promise<boolean> {
    return this.#confirm(question.message, question.title, question.okLabel);
  }

  async discard(entries: StatusEntry[]): Promise<boolean> {
    if (entries.length === 0 || !(await this.#confirmed(discardConfirmation(entries)))) return false;
    return this.tab.discard(entries);
  }

  /**
   * Stages, unstages or throws away lines of the shown diff, as a patch of the
   * picked lines; throwing away asks first. Only the diff's own actions are
   * taken (unstaging from the staged diff, the others from the other one), and
   * none on a diff read ignoring whitespace, whose lines are not the file's.
   */
  async applyLines(request: LineRequest): Promise<boolean> {
    const entry = this.#shown;
    if (!entry || this.#shownIgnoringWhitespace || entry.staged !== (request.action === 'unstage')) return false;
    const patch = buildLinePatch(request.diff, request.picked, PATCH_DIRECTIONS[request.action]);
    if (patch === null) return false;
    if (request.action === 'discard' && !(await this.#confirmed(discardLinesConfirmation(entry.path, request.scope)))) {
      return false;
    }
    const apply = async (path: string) => {
      const applied = applyLinePatch(request.action, path, patch);
      // Whole hunks taken leave a diff known beforehand, worked out while Git
      // applies the patch and shown once it did; Git's own read of it follows.
      const after = diffAfter(request.diff, request.picked, request.action);
      await applied;
      if (after !== null && sameRow(this.#shown, entry) && this.diff === request.diff) this.diff = after;
      this.#readDiffAgain(entry);
    };
    const done = await this.tab.mutate(apply, LINE_FAILURE_TITLES[request.action]);
    // The view asks for the diff as soon as the refresh changed the status; a read
    // not taken by then (the refresh failed) must not stand in for a later one.
    this.#earlyRead = null;
    return done;
  }

  /**
   * Reads the diff of `entry` again while the tab reads the repository, rather
   * than after it: the file's row usually stays, and the read of the refresh
   * then takes this one. An untracked file is left to the refresh: once part of
   * it is staged, its diff is read another way.
   */
  #readDiffAgain(entry: StatusEntry): void {
    if (entry.status === 'untracked' || !sameRow(this.#shown, entry)) return;
    const ignoreWhitespace = this.#shownIgnoringWhitespace;
    const done = this.loadDiff(entry, ignoreWhitespace);
    this.#earlyRead = { entry, ignoreWhitespace, request: this.#request, done };
  }

  /** What the diff viewer offers on the lines of a staged or other entry's diff. */
  lineActionsFor(staged: boolean): LineActions {
    return { staged, run: (request) => this.applyLines(request) };
  }

  async markResolved(entry: StatusEntry): Promise<boolean> {
    if (!(await this.#confirmed(markResolvedConfirmation(entry.path)))) return false;
    return this.tab.stage([entry]);
  }

  /** A double-click or Enter on a row: a staged file is unstaged, any other change staged. */
  activate(entry: StatusEntry): void {
    if (entry.staged) void this.unstage([entry]);
    else if (entry.status !== 'conflicted') void this.stage([entry]);
  }

  /**
   * The two sides of an image entry, read only when the comparison asks. The
   * same loaders come back while the entry stays as it is, so a refresh does
   * not read the images again.
   */
  imagesFor(entry: StatusEntry): { before: ImageLoader | null; after: ImageLoader | null } {
    const key = [entry.path, entry.staged, entry.status, entry.oldPath].join('\n');
    const repo = this.tab.repo;
    if (this.#images?.key !== key && repo) {
      const sources = imageSources(entry);
      const read = {
        blob: (spec: string) => RepoClient.blobBase64(repo.path, spec),
        file: (file: string) => RepoClient.readFileBase64(repo.path, file),
      };
      this.#images = { key, before: imageLoader(sources.before, read), after: imageLoader(sources.after, read) };
    }
    return this.#images ?? { before: null, after: null };
  }

  /**
   * Reads the selected entry's text diff: nothing for a conflict (the
   * resolver reads its own) or an image (the comparison reads its sides).
   * Called again on every refresh; an answer that arrives after a newer
   * request began is dropped. The first call after this view changed lines
   * takes the read begun right after the change, when it is for the same row.
   */
  loadDiff(entry: StatusEntry | null, ignoreWhitespace: boolean): Promise<void> {
    const early = this.#earlyRead;
    this.#earlyRead = null;
    if (
      early &&
      early.request === this.#request &&
      entry !== null &&
      sameRow(early.entry, entry) &&
      early.entry.status === entry.status &&
      early.ignoreWhitespace === ignoreWhitespace
    ) {
      this.#shown = entry;
      return early.done;
    }
    const request = ++this.#request;
    const sameFile = sameRow(this.#shown, entry);
    const again = sameFile && ignoreWhitespace === this.#shownIgnoringWhitespace;
    this.#shown = entry;
    this.#shownIgnoringWhitespace = ignoreWhitespace;
    const repo = this.tab.repo;
    if (entry === null || entry.status === 'conflicted' || isImagePath(entry.path) || !repo) {
      this.diff = this.diffError = null;
      this.diffLoading = false;
      return Promise.resolve();
    }
    // Another file's text must not show under this one's name. The same diff
    // stays as it is while a refresh reads it again: dimming it on every
    // refresh would only make the view flicker.
    if (!sameFile) this.diff = this.diffError = null;
    if (!again) this.diffLoading = true;
    const current = () => !this.#disposed && request === this.#request;
    return RepoClient.fileDiff(repo.path, entry.path, entry.staged, entry.status === 'untracked', ignoreWhitespace).then(
      (diff) => {
        if (!current()) return;
        // The text shown stays when only its blob names are new: the lines drawn are Git's already.
        if (this.diff === null || !sameDiff(this.diff, diff)) this.diff = diff;
        this.diffError = null;
        this.diffLoading = false;
      },
      (error) => {
        if (!current()) return;
        this.diff = null;
        this.diffError = errorText(error);
        this.diffLoading = false;
      },
    );
  }

  dispose(): void {
    this.#disposed = true;
  }
}
