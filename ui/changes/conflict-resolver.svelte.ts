import { SvelteSet } from 'svelte/reactivity';
import { errorText } from '../shell/errors';
import type { ConflictInfo } from '../shell/records';
import { RepoClient } from '../shell/repo-client';
import type { RepoTab } from '../shell/repo-tab.svelte';
import {
  dominantEol,
  editorText,
  foldText,
  hasMarkers,
  parseConflictFile,
  rebuild,
  shownLineCount,
  withLineEndings,
  type Choice,
  type ConflictFile,
  type FoldPiece,
} from './conflict-file';
import { highlight } from './highlight';
import { colourLine, type CodeToken, type HighlightToken } from './line-tokens';

export type ConfirmFn = (message: string, title: string, okLabel: string) => Promise<boolean>;
export type Side = 'ours' | 'theirs';
export type WholeFileCase = 'ours-deleted' | 'theirs-deleted' | 'binary' | 'too-large' | 'no-markers' | 'pick';

const WHOLE_FILE_TITLES: Record<WholeFileCase, string> = {
  'ours-deleted': 'Deleted on the current side, changed on the incoming one',
  'theirs-deleted': 'Changed on the current side, deleted on the incoming one',
  binary: 'Both sides changed this binary file',
  'too-large': 'This file is too large to edit here',
  'no-markers': 'No conflict markers left',
  pick: 'Pick the version to keep',
};

export const MARKERS_MISMATCH = {
  title: "Conflict markers don't match",
  message: 'Each <<<<<<< needs a ======= and a >>>>>>>. Fix them or remove them.',
};

const DECIDED_LABELS: Record<Choice, string> = {
  ours: 'kept current',
  theirs: 'kept incoming',
  both: 'kept both',
  'both-reversed': 'kept both, incoming first',
  custom: 'custom',
};

function replaced<T>(list: readonly T[], index: number, value: T): T[] {
  const copy = [...list];
  copy[index] = value;
  return copy;
}

/** How a decided conflict's header names its choice. */
export function decidedLabel(choice: Choice): string {
  return DECIDED_LABELS[choice];
}

/** "{d} of {N} conflict(s) resolved". */
export function progressText(decided: number, total: number): string {
  return `${decided} of ${total} conflict${total === 1 ? '' : 's'} resolved`;
}

/**
 * One conflicted file in the resolver: what was read, the parse, a choice per
 * conflict, hand editing, and the actions that settle the file through the
 * tab. Built anew for every selected file; answers for an older read or
 * parse are dropped.
 */
export class ConflictResolverState {
  readonly tab: RepoTab;
  readonly path: string;
  readonly name: string;
  readonly folder: string;

  loading = $state(true);
  error = $state<string | null>(null);
  info = $state.raw<ConflictInfo | null>(null);
  binary = $state(false);
  truncated = $state(false);
  /** The file's text as read, or as last taken back from the editor. */
  text = $state<string | null>(null);
  file = $state.raw<ConflictFile | null>(null);
  choices = $state.raw<(Choice | null)[]>([]);
  custom = $state.raw<(string[] | null)[]>([]);
  editing = $state(false);
  /** The editor's text; line feeds only, as a text area keeps it. */
  editedText = $state('');
  action = $state<'save' | Side | null>(null);
  /** Text blocks, by block index, the user asked to see whole. */
  unfolded = new SvelteSet<number>();

  #highlighted = $state.raw<HighlightToken[][] | null>(null);
  #customHighlighted = $state.raw<(HighlightToken[][] | null)[]>([]);
  #confirm: ConfirmFn;
  #load = 0;
  #parse = 0;
  #editStart = '';

  oursName = $derived(this.info?.oursLabel || 'Current');
  theirsName = $derived(this.info?.theirsLabel || 'Incoming');
  total = $derived(this.file?.conflicts.length ?? 0);
  decided = $derived(this.choices.reduce((n, c) => (c === null ? n : n + 1), 0));
  allDecided = $derived(this.decided === this.total);
  rebuilt = $derived(this.file ? rebuild(this.file, this.choices, this.custom) : this.text);
  markersLeft = $derived(this.editing && hasMarkers(this.editedText));

  /** Mark resolved needs the whole text: never half a file, or a binary one, written back. */
  canSave = $derived(this.info !== null && (this.editing || (this.text !== null && !this.truncated)));
  saveBlocked = $derived(this.action !== null || !this.canSave || (!this.editing && !this.allDecided));
  saveTitle = $derived(
    !this.editing && !this.allDecided ? 'Pick a side for every conflict first' : 'Save the file and stage it',
  );
  acceptAllBlocked = $derived(this.editing || this.total === 0 || this.action !== null);
  /** Which whole-file screen shows when there are no conflict blocks to draw. */
  wholeFileCase = $derived.by((): WholeFileCase => {
    const info = this.info;
    if (info && !info.ours) return 'ours-deleted';
    if (info && !info.theirs) return 'theirs-deleted';
    if (this.binary) return 'binary';
    if (this.truncated) return 'too-large';
    if (this.file !== null && this.total === 0) return 'no-markers';
    return 'pick';
  });

  constructor(tab: RepoTab, path: string, confirm: ConfirmFn) {
    this.tab = tab;
    this.path = path;
    this.#confirm = confirm;
    const slash = path.lastIndexOf('/');
    this.name = path.slice(slash + 1);
    this.folder = path.slice(0, Math.max(slash, 0));
  }

  get rebasing(): boolean {
    return this.tab.operation === 'rebase';
  }

  get wholeFileTitle(): string {
    return WHOLE_FILE_TITLES[this.wholeFileCase];
  }

  get wholeFileMessage(): string {
    return this.wholeFileCase === 'no-markers'
      ? 'It looks fixed already. Mark it resolved to stage it, or keep one side as it was.'
      : `Choose which version of ${this.name} to keep.`;
  }

  // ---- reading -----------------------------------------------------------------

  /** Reads the conflict's sides and the working file together, and starts over with every choice open. */
  async load(): Promise<void> {
    const repo = this.tab.repo;
    if (!repo) return;
    const request = ++this.#load;
    this.loading = true;
    this.error = null;
    this.editing = false;
    this.unfolded.clear();
    const [info, content] = await Promise.all([
      RepoClient.conflictInfo(repo.path, this.path).then(
        (value) => ({ value }),
        (error: unknown) => ({ error: errorText(error) }),
      ),
      RepoClient.readFile(repo.path, this.path).catch(() => null),
    ]);
    if (request !== this.#load) return;
    this.loading = false;
    if ('error' in info) {
      this.error = info.error;
      this.info = null;
      void this.#adopt(null, null);
      return;
    }
    this.info = info.value;
    const lossy = content?.text != null && !content.truncated && (await decodedWithLoss(repo.path, this.path, content.text));
    if (request !== this.#load) return;
    // Writing back text that the reader had to repair would change bytes nobody chose to change:
    // such a file is settled by keeping one side whole, like a binary one.
    this.binary = (content?.binary ?? false) || lossy;
    this.truncated = content?.truncated ?? false;
    const text = lossy ? null : (content?.text ?? null);
    await this.#adopt(text, text === null || this.truncated ? null : parseConflictFile(text));
  }

  /** Takes a text and its parse as the view's own, every choice open again. */
  #adopt(text: string | null, file: ConflictFile | null): Promise<void> {
    this.text = text;
    this.file = file;
    const n = file?.conflicts.length ?? 0;
    this.choices = Array<Choice | null>(n).fill(null);
    this.custom = Array<string[] | null>(n).fill(null);
    this.#customHighlighted = Array<HighlightToken[][] | null>(n).fill(null);
    this.#highlighted = null;
    const parse = ++this.#parse;
    if (!file) return Promise.resolve();
    return highlight(file.lines.join('\n'), this.path).then((tokens) => {
      if (parse === this.#parse) this.#highlighted = tokens;
    });
  }

  /** The drawn pieces of one line of the file. */
  lineTokens(line: number): CodeToken[] {
    return colourLine(this.file?.lines[line] ?? '', this.#highlighted?.[line], undefined);
  }

  /** The drawn pieces of one custom line of a conflict. */
  customTokens(index: number, line: number): CodeToken[] {
    return colourLine(this.custom[index]?.[line] ?? '', this.#customHighlighted[index]?.[line], undefined);
  }

  /** A text block as drawn, folded unless short or unfolded; nothing for the empty piece after a final line end. */
  textPieces(blockIndex: number): FoldPiece[] {
    const file = this.file;
    const block = file?.blocks[blockIndex];
    if (!file || !block) return [];
    const [start, end] = block.range;
    const shownEnd = Math.min(end, shownLineCount(file));
    if (shownEnd <= start) return [];
    const place = { first: blockIndex === 0, last: blockIndex === file.blocks.length - 1 };
    return foldText([start, shownEnd], place, this.unfolded.has(blockIndex));
  }

  // ---- deciding ----------------------------------------------------------------

  /** Sets one conflict's choice; `lines` are the result of a `custom` choice. */
  decide(index: number, choice: Choice | null, lines: string[] | null = null): void {
    if (index < 0 || index >= this.total || this.editing) return;
    const custom = choice === 'custom' ? (lines ?? []) : null;
    this.choices = replaced(this.choices, index, choice);
    this.custom = replaced(this.custom, index, custom);
    this.#customHighlighted = replaced(this.#customHighlighted, index, null);
    if (custom && custom.length > 0) {
      const parse = this.#parse;
      void highlight(custom.join('\n'), this.path).then((tokens) => {
        if (parse === this.#parse && this.custom[index] === custom) {
          this.#customHighlighted = replaced(this.#customHighlighted, index, tokens);
        }
      });
    }
  }

  undo(index: number): void {
    this.decide(index, null);
  }

  acceptAll(choice: 'ours' | 'theirs' | 'both'): void {
    if (this.acceptAllBlocked) return;
    this.choices = this.choices.map(() => choice);
    this.custom = this.custom.map(() => null);
  }

  // ---- editing by hand -----------------------------------------------------------

  enterEdit(): void {
    if (this.editing || this.action !== null) return;
    this.#editStart = (this.file ? this.rebuilt : this.text) ?? '';
    this.editedText = editorText(this.#editStart);
    this.editing = true;
  }

  /** The edited text with the line endings of the text it started from. */
  #editedContent(): string {
    const eol = this.file?.eol ?? dominantEol(this.#editStart);
    return withLineEndings(this.#editStart, this.editedText, eol);
  }

  /**
   * Back to the blocks: an edit becomes the view's text when its markers pair
   * up; otherwise the editor stays open and says why. Yields whether it left.
   */
  leaveEdit(): boolean {
    if (!this.editing) return true;
    if (this.editedText === editorText(this.#editStart)) {
      this.editing = false;
      return true;
    }
    const text = this.#editedContent();
    const file = parseConflictFile(text);
    if (!file) {
      this.tab.toast('error', MARKERS_MISMATCH.title, MARKERS_MISMATCH.message);
      return false;
    }
    this.editing = false;
    this.unfolded.clear();
    void this.#adopt(text, file);
    return true;
  }

  // ---- settling the file -----------------------------------------------------------

  /** Writes the result and stages it, after asking when conflict markers are left in it. */
  async markResolved(): Promise<boolean> {
    if (this.saveBlocked) return false;
    const content = this.editing ? this.#editedContent() : this.rebuilt;
    if (content === null) return false;
    if (hasMarkers(content)) {
      const question = `${this.name} still has conflict markers (<<<<<<< \u2026 >>>>>>>). Mark it resolved anyway?`;
      if (!(await this.#confirm(question, 'Unresolved conflicts', 'Mark resolved'))) return false;
    }
    this.action = 'save';
    try {
      return await this.tab.saveResolution(this.path, content);
    } finally {
      this.action = null;
    }
  }

  /** Keeps one side's version of the whole file, confirming first when that side deleted it. */
  async keepSide(side: Side): Promise<boolean> {
    const info = this.info;
    if (!info || this.action !== null) return false;
    if (!info[side]) {
      const question = `Keep the deletion? ${this.name} will be removed.`;
      if (!(await this.#confirm(question, 'Delete file', 'Delete'))) return false;
    }
    this.action = side;
    try {
      return await this.tab.resolveConflict(this.path, side);
    } finally {
      this.action = null;
    }
  }
}

/**
 * True when the file's bytes are not valid UTF-8, so its text was read with replacement
 * characters. Only a text holding one is checked against the bytes.
 */
async function decodedWithLoss(repo: string, file: string, text: string): Promise<boolean> {
  if (!text.includes('\uFFFD')) return false;
  try {
    const bytes = Uint8Array.from(atob(await RepoClient.readFileBase64(repo, file)), (c) => c.charCodeAt(0));
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return false;
  } catch {
    return true;
  }
}
