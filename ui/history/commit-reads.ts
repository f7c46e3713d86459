import type { StatusEntry } from '../shell/records';
import { RepoClient } from '../shell/repo-client';
import { isImagePath } from './rows';

/** How many commits keep their reads: enough to step back and forth through a stretch of history. */
export const KEPT_COMMITS = 32;
/** Lists and diffs above these sizes are read every time rather than kept. */
export const LARGEST_KEPT_LIST = 5_000;
export const LARGEST_KEPT_DIFF = 1 << 20;

interface Read<T> {
  promise: Promise<T>;
  /** Set once the read has succeeded. */
  value?: T;
}

interface CommitEntry {
  files: Read<StatusEntry[]> | null;
  diffs: Map<string, Read<string>>;
}

export interface DiffRequest {
  file: string;
  oldPath: string | null;
  ignoreWhitespace: boolean;
}

const diffKey = (request: DiffRequest) => `${request.ignoreWhitespace ? 'w' : '-'}\0${request.oldPath ?? ''}\0${request.file}`;

/** The diff the details panel shows first for a file list: the first file's, unless it is an image. */
export function firstDiffRequest(files: readonly StatusEntry[], ignoreWhitespace: boolean): DiffRequest | null {
  const first = files[0];
  if (!first || isImagePath(first.path)) return null;
  return { file: first.path, oldPath: first.oldPath, ignoreWhitespace };
}

/**
 * What a commit's details read: its file list and its files' diffs. A commit
 * never changes, so the reads of the last `KEPT_COMMITS` commits are kept,
 * and a read asked for twice while it runs is made once; failures are not
 * kept. Reading ahead fills the same place, so stepping to a neighbour
 * finds its files and first diff already there.
 */
export class CommitReads {
  #commits = new Map<string, CommitEntry>();
  readonly #readFiles: (path: string, hash: string) => Promise<StatusEntry[]>;
  readonly #readDiff: (path: string, hash: string, request: DiffRequest) => Promise<string>;

  constructor(
    readFiles: (path: string, hash: string) => Promise<StatusEntry[]> = RepoClient.commitFiles,
    readDiff: (path: string, hash: string, request: DiffRequest) => Promise<string> = (path, hash, r) =>
      RepoClient.commitFileDiff(path, hash, r.file, r.oldPath, r.ignoreWhitespace),
  ) {
    this.#readFiles = readFiles;
    this.#readDiff = readDiff;
  }

  files(path: string, hash: string): Promise<StatusEntry[]> {
    const entry = this.#entry(path, hash);
    entry.files ??= this.#keep(
      () => this.#readFiles(path, hash),
      (files) => files.length <= LARGEST_KEPT_LIST,
      () => (entry.files = null),
    );
    return entry.files.promise;
  }

  diff(path: string, hash: string, request: DiffRequest): Promise<string> {
    const entry = this.#entry(path, hash);
    const key = diffKey(request);
    let read = entry.diffs.get(key);
    if (!read) {
      read = this.#keep(
        () => this.#readDiff(path, hash, request),
        (diff) => diff.length <= LARGEST_KEPT_DIFF,
        () => entry.diffs.delete(key),
      );
      entry.diffs.set(key, read);
    }
    return read.promise;
  }

  /** The file list when it has been read and kept, without waiting. */
  readFiles(path: string, hash: string): StatusEntry[] | undefined {
    return this.#commits.get(commitKey(path, hash))?.files?.value;
  }

  /** The diff when it has been read and kept, without waiting. */
  readDiff(path: string, hash: string, request: DiffRequest): string | undefined {
    return this.#commits.get(commitKey(path, hash))?.diffs.get(diffKey(request))?.value;
  }

  /** Reads a commit's file list and first diff ahead of being shown; settles when both are in (or failed). */
  async readAhead(path: string, hash: string, ignoreWhitespace: boolean): Promise<void> {
    try {
      const first = firstDiffRequest(await this.files(path, hash), ignoreWhitespace);
      if (first) await this.diff(path, hash, first);
    } catch {
      // Read again when shown.
    }
  }

  /** Starts a read and keeps its value when `keep` allows, else forgets it through `drop`. */
  #keep<T>(start: () => Promise<T>, keep: (value: T) => boolean, drop: () => void): Read<T> {
    const read: Read<T> = {
      promise: start().then(
        (value) => {
          if (keep(value)) read.value = value;
          else drop();
          return value;
        },
        (error: unknown) => {
          drop();
          throw error;
        },
      ),
    };
    return read;
  }

  #entry(path: string, hash: string): CommitEntry {
    const key = commitKey(path, hash);
    let entry = this.#commits.get(key);
    if (entry) this.#commits.delete(key);
    else entry = { files: null, diffs: new Map() };
    // Most recently used last; the oldest goes once there are too many.
    this.#commits.set(key, entry);
    if (this.#commits.size > KEPT_COMMITS) this.#commits.delete(this.#commits.keys().next().value!);
    return entry;
  }
}

const commitKey = (path: string, hash: string) => `${path}\0${hash}`;

/** The reads shared by every details panel of the window. */
export const commitReads = new CommitReads();
