import type { ImageLoader } from '../changes/image-compare';
import { errorText } from '../shell/errors';
import type { CommitInfo, CommitPeople, StatusEntry } from '../shell/records';
import { RepoClient } from '../shell/repo-client';
import { imageBlobSpecs, isImagePath } from './rows';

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
   * Reads the files and the first file's diff first, and the people once that
   * is done: the header shows the log's author meanwhile, and the diff, the
   * panel's main content, does not share the machine with a third Git.
   */
  load(): void {
    RepoClient.commitFiles(this.path, this.commit.hash).then(
      (files) => {
        if (this.#disposed) return;
        this.files = files;
        this.filesLoaded = true;
        const diff = files.length > 0 ? this.select(files[0]) : Promise.resolve();
        void diff.then(() => this.#loadPeople());
      },
      () => {
        if (this.#disposed) return;
        this.filesLoaded = true;
        this.#loadPeople();
      },
    );
  }

  #loadPeople(): void {
    if (this.#disposed) return;
    RepoClient.commitPeople(this.path, this.commit.hash).then(
      (people) => {
        if (!this.#disposed) this.people = people;
      },
      () => undefined,
    );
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
  }
}
