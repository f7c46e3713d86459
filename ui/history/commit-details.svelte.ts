import type { ImageLoader } from '../changes/image-compare';
import { errorText } from '../shell/errors';
import type { CommitInfo, CommitPeople, StatusEntry } from '../shell/records';
import { RepoClient } from '../shell/repo-client';
import { imageBlobSpecs, isImagePath } from './rows';

/** How long the file list waits for the first file's diff before it shows without it. */
export const FILES_WAIT_MS = 150;

/**
 * How long the people wait after the first diff: someone stepping through the
 * history passes most commits within it, and asks Git nothing for them.
 */
export const PEOPLE_WAIT_MS = 150;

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
  #ignoreWhitespace: boolean;

  constructor(path: string, commit: CommitInfo, ignoreWhitespace: boolean) {
    this.path = path;
    this.commit = commit;
    this.#ignoreWhitespace = ignoreWhitespace;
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
    RepoClient.commitFiles(this.path, this.commit.hash).then(
      (files) => {
        if (this.#disposed) return;
        if (files.length === 0) {
          this.#showFiles(files);
          this.#loadPeople();
          return;
        }
        const wait = setTimeout(() => this.#showFiles(files), FILES_WAIT_MS);
        void this.select(files[0]).then(() => {
          clearTimeout(wait);
          this.#showFiles(files);
          this.#loadPeople();
        });
      },
      () => {
        this.#showFiles([]);
        this.#loadPeople();
      },
    );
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
    this.diffLoading = true;
    return RepoClient.commitFileDiff(this.path, this.commit.hash, file.path, file.oldPath, this.#ignoreWhitespace).then(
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
  }
}
