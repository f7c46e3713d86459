import { SvelteSet } from 'svelte/reactivity';
import { providerReady, type AiEnv } from '../ai/ai-env';
import { requestResolutions, suggestionRev, type ConflictSuggestion } from '../ai/ai-conflicts';
import { aiLabel, type ConflictAnswer, type ConflictOutcome } from '../ai/conflict-answer';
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
  /** Per conflict, what the AI answered for it while its answer stands. */
  aiAnswers = $state.raw<(ConflictAnswer | null)[]>([]);
  /** True while this view's own AI request runs. */
  aiRunning = $state(false);

  #highlighted = $state.raw<HighlightToken[][] | null>(null);
  #customHighlighted = $state.raw<(HighlightToken[][] | null)[]>([]);
  #confirm: ConfirmFn;
  #load = 0;
  #parse = 0;
  #editStart = '';
  /** The stamp of the suggestion record this view last wrote or took. */
  #suggestionRev: number | null = null;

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
    this.aiAnswers = Array<ConflictAnswer | null>(n).fill(null);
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
    this.#choose(index, choice, lines);
    this.aiAnswers = replaced(this.aiAnswers, index, null);
    this.#writeSuggestion();
  }

  #choose(index: number, choice: Choice | null, lines: string[] | null): void {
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
    this.aiAnswers = this.aiAnswers.map(() => null);
    this.#writeSuggestion();
  }

  // ---- suggestions of the AI -------------------------------------------------------

  /** What a conflict's header says once decided: the AI's word for it while its answer stands. */
  decidedText(index: number): string {
    const choice = this.choices[index];
    const answer = this.aiAnswers[index];
    if (answer) return `AI ${aiLabel(answer.decision)}`;
    return choice ? decidedLabel(choice) : '';
  }

  /** Whether an AI request of this view or of the tab is under way, or something else holds the view. */
  get aiBusy(): boolean {
    return this.aiRunning || this.editing || this.action !== null || this.tab.aiResolving !== null;
  }

  get aiBlocked(): boolean {
    return this.aiBusy || this.allDecided;
  }

  /**
   * Sets the outcomes on the conflicts that are still open; a conflict the
   * user decided keeps the user's choice. Yields how many were decided and left.
   */
  applyOutcomes(outcomes: readonly (readonly [number, ConflictOutcome])[]): { decided: number; left: number } {
    let decided = 0;
    let left = 0;
    let answers = this.aiAnswers;
    for (const [index, outcome] of outcomes) {
      if (index < 0 || index >= this.total || this.choices[index] !== null) continue;
      if (!outcome.byHand) answers = replaced(answers, index, outcome.answer);
      if (outcome.choice !== null) {
        this.#choose(index, outcome.choice, outcome.custom);
        decided++;
      } else {
        left++;
      }
    }
    this.aiAnswers = answers;
    return { decided, left };
  }

  /**
   * Keeps the tab's record of this file's suggestion in step with the choices
   * made here, so that applying from the banner saves what the user sees.
   */
  #writeSuggestion(): void {
    if (this.text === null) return;
    if (!this.tab.aiConflictSuggestions.has(this.path) && !this.aiAnswers.some((a) => a !== null)) return;
    const outcomes: [number, ConflictOutcome][] = this.choices.map((choice, index) => {
      const answer = this.aiAnswers[index];
      const custom = this.custom[index];
      const outcome: ConflictOutcome = {
        choice,
        custom: custom ? [...custom] : null,
        answer: answer ? { ...answer, lines: null } : { decision: 'unsure', reason: '', lines: null },
      };
      if (!answer) outcome.byHand = true;
      return [index, outcome];
    });
    const rev = suggestionRev();
    this.#suggestionRev = rev;
    this.tab.aiConflictSuggestions.set(this.path, { text: this.text, outcomes, rev } satisfies ConflictSuggestion);
  }

  /** Takes a suggestion record written elsewhere (a run over every file) once the file is ready for it. */
  takeSuggestion(suggestion: ConflictSuggestion | undefined): void {
    if (!suggestion || suggestion.rev === this.#suggestionRev) return;
    if (this.loading || this.file === null || this.editing) return;
    this.#suggestionRev = suggestion.rev;
    if (suggestion.text === this.text) this.applyOutcomes(suggestion.outcomes);
  }

  /** Asks the AI about the conflicts still open in this file; the user's choices stay. */
  async resolveWithAi(env: AiEnv): Promise<void> {
    const file = this.file;
    const repo = this.tab.repo;
    if (!file || !repo || this.aiBusy) return;
    if (!providerReady(this.tab, env, 'conflicts')) return;
    const targets = this.choices.flatMap((c, i) => (c === null ? [i] : []));
    if (targets.length === 0) {
      this.tab.toast('info', 'Nothing left to resolve', 'Every conflict already has a choice. Undo the ones you want the AI to decide.');
      return;
    }
    const parse = this.#parse;
    this.aiRunning = true;
    try {
      const outcomes = await requestResolutions(
        {
          path: this.path,
          file,
          targets,
          currentName: this.oursName,
          incomingName: this.theirsName,
          rebase: this.rebasing,
          cwd: repo.path,
        },
        env,
      );
      if (parse !== this.#parse || this.editing) return;
      const { decided, left } = this.applyOutcomes([...outcomes]);
      this.#writeSuggestion();
      const toast = this.tab.toast;
      if (left === 0) toast('success', `AI resolved ${decided} conflict${decided === 1 ? '' : 's'}`, 'Review them, then Mark resolved.');
      else if (decided > 0) {
        toast('info', `AI resolved ${decided} of ${decided + left}`, `${left} left for you: it wasn't confident about ${left === 1 ? 'it' : 'them'}.`);
      } else toast('info', 'AI left these to you', "It wasn't confident about any of them. Each conflict says why.");
    } catch (error) {
      this.tab.toast('error', "Couldn't resolve with AI", errorText(error));
    } finally {
      this.aiRunning = false;
    }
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
