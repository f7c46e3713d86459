import type { ImageLoader } from '../changes/image-compare';
import { errorText } from '../shell/errors';
import type { CommitInfo, CommitPeople, StatusEntry } from '../shell/records';
import { RepoClient } from '../shell/repo-client';
import { commitReads, firstDiffRequest, type CommitReads } from './commit-reads';
import { imageBlobSpecs, isImagePath } from './rows';

/** How long the file list waits for the first file's diff before it shows without it. */
export const FILES_WAIT_MS = 150;

/**
 * How long the people wait after the first diff: someone stepping through the
 * history passes most commits within it, and asks Git nothing for them.
 */
export const PEOPLE_WAIT_MS = 150;

/**
 * How long the selection must rest before the commits beside it are read
 * ahead: stepping on to one of them then shows it at once.
 */
export const READ_AHEAD_REST_MS = 150;

/** The commits listed just below and just above a commit, the one below first: where stepping goes next. */
export function neighbours(commits: readonly CommitInfo[], hash: string): string[] {
  const index = commits.findIndex((c) => c.hash === hash);
  if (index < 0) return [];
  return [commits[index + 1]?.hash, commits[index - 1]?.hash].filter((h): h is string => h !== undefined);
}

/**
 * What the details panel reads for one commit: its people, its files and the
 * diff of one file. Built anew for every selected commit; answers that arrive
 * after the selection moved on are dropped.
 */
export class CommitDetailsState {
  readonly path: string;
  readonly commit: CommitInfo;
  people = $state<CommitPeople | null>(null);
  files = $state.raw<StatusEntry[]>([]);
  filesLoaded = $state(false);
  selected = $state<StatusEntry | null>(null);
  diff = $state<string | null>(null);
  diffError = $state<string | null>(null);
  diffLoading = $state(false);
  before = $state.raw<ImageLoader | null>(null);
  after = $state.raw<ImageLoader | null>(null);

  #disposed = false;
  #fileRequest = 0;
  #peopleWait: ReturnType<typeof setTimeout> | undefined;
  #readAheadWait: ReturnType<typeof setTimeout> | undefined;
  #ignoreWhitespace: boolean;
  readonly #neighbours: readonly string[];
  readonly #reads: CommitReads;

  /** `neighbours` are the hashes to read ahead once the selection rests, nearest first. */
  constructor(path: string, commit: CommitInfo, ignoreWhitespace: boolean, neighbours: readonly string[] = [], reads = commitReads) {
    this.path = path;
    this.commit = commit;
    this.#ignoreWhitespace = ignoreWhitespace;
    this.#neighbours = neighbours;
    this.#reads = reads;
  }

  get isImage(): boolean {
    return this.selected !== null && isImagePath(this.selected.path);
  }

  /**
   * Reads the files and the first file's diff first, and the people a moment
   * after that (`PEOPLE_WAIT_MS`) unless the selection has moved on: the
   * header shows the log's author meanwhile, and the diff, the panel's main
   * content, does not share the machine with a third Git. The list shows
   * together with that first diff, in one drawing instead of a loading
   * placeholder for the moment in between, or on its own once the diff has
   * kept it waiting `FILES_WAIT_MS`.
   */
  load(): void {
    if (this.#showKept()) return this.#settled();
    this.#reads.files(this.path, this.commit.hash).then(
      (files) => {
        if (this.#disposed) return;
        if (files.length === 0) {
          this.#showFiles(files);
          this.#settled();
          return;
        }
        const wait = setTimeout(() => this.#showFiles(files), FILES_WAIT_MS);
        void this.select(files[0]).then(() => {
          clearTimeout(wait);
          this.#showFiles(files);
          this.#settled();
        });
      },
      () => {
        this.#showFiles([]);
        this.#settled();
      },
    );
  }

  /**
   * Shows the file list and its first diff at once when both were read
   * before (the commit was shown or read ahead), so that the panel's first
   * drawing is complete; yields whether it could.
   */
  #showKept(): boolean {
    const files = this.#reads.readFiles(this.path, this.commit.hash);
    if (!files) return false;
    const first = firstDiffRequest(files, this.#ignoreWhitespace);
    if (first && this.#reads.readDiff(this.path, this.commit.hash, first) === undefined) return false;
    if (files.length > 0) void this.select(files[0]);
    this.#showFiles(files);
    return true;
  }

  /** The list and first diff are shown: the people and the neighbours are read a moment later. */
  #settled(): void {
    this.#loadPeople();
    if (this.#disposed || this.#neighbours.length === 0) return;
    this.#readAheadWait = setTimeout(async () => {
      for (const hash of this.#neighbours) {
        if (this.#disposed) return;
        await this.#reads.readAhead(this.path, hash, this.#ignoreWhitespace);
      }
    }, READ_AHEAD_REST_MS);
  }

  #showFiles(files: StatusEntry[]): void {
    if (this.#disposed || this.filesLoaded) return;
    this.files = files;
    this.filesLoaded = true;
  }

  #loadPeople(): void {
    if (this.#disposed) return;
    this.#peopleWait = setTimeout(() => {
      RepoClient.commitPeople(this.path, this.commit.hash).then(
        (people) => {
          if (!this.#disposed) this.people = people;
        },
        () => undefined,
      );
    }, PEOPLE_WAIT_MS);
  }

  /** Reads the selected file's diff again when the whitespace choice changes. */
  setIgnoreWhitespace(ignore: boolean): void {
    if (ignore === this.#ignoreWhitespace) return;
    this.#ignoreWhitespace = ignore;
    if (this.selected && !this.isImage) this.select(this.selected);
  }

  /** Shows one file; the promise settles once its diff has been read (at once for an image). */
  select(file: StatusEntry): Promise<void> {
    this.selected = file;
    const request = ++this.#fileRequest;
    const current = () => !this.#disposed && request === this.#fileRequest;
    this.diff = null;
    this.diffError = null;
    if (isImagePath(file.path)) {
      const specs = imageBlobSpecs(this.commit.hash, file, this.commit.parents.length > 0);
      const loader = (spec: string | null): ImageLoader | null => (spec ? () => RepoClient.blobBase64(this.path, spec) : null);
      this.before = loader(specs.before);
      this.after = loader(specs.after);
      this.diffLoading = false;
      return Promise.resolve();
    }
    this.before = this.after = null;
    const wanted = { file: file.path, oldPath: file.oldPath, ignoreWhitespace: this.#ignoreWhitespace };
    const kept = this.#reads.readDiff(this.path, this.commit.hash, wanted);
    if (kept !== undefined) {
      this.diff = kept;
      this.diffLoading = false;
      return Promise.resolve();
    }
    this.diffLoading = true;
    return this.#reads.diff(this.path, this.commit.hash, wanted).then(
      (diff) => {
        if (!current()) return;
        this.diff = diff;
        this.diffLoading = false;
      },
      (error) => {
        if (!current()) return;
        this.diffError = errorText(error);
        this.diffLoading = false;
      },
    );
  }

  dispose(): void {
    this.#disposed = true;
    clearTimeout(this.#peopleWait);
    clearTimeout(this.#readAheadWait);
  }
}
