import { errorText } from '../shell/errors';
import type { StatusEntry } from '../shell/records';

export type ReadDiff = (file: string, staged: boolean, untracked: boolean, ignoreWhitespace: boolean) => Promise<string>;

/**
 * The diff of the previewed file's status entry. It is read again whenever
 * the entry or the whitespace setting changes; the loading state shows until
 * the first answer for a row, and later answers replace it in place.
 */
export class FileDiffState {
  diff = $state<string | null>(null);
  error = $state<string | null>(null);
  loading = $state(false);

  #read: ReadDiff;
  #request = 0;
  #row: string | null = null;

  constructor(read: ReadDiff) {
    this.#read = read;
  }

  async load(entry: StatusEntry, ignoreWhitespace: boolean): Promise<void> {
    const request = ++this.#request;
    const row = `${entry.staged ? 's' : 'u'}:${ignoreWhitespace ? 'w' : ''}:${entry.path}`;
    if (row !== this.#row) {
      this.#row = row;
      this.diff = this.error = null;
      this.loading = true;
    }
    try {
      const diff = await this.#read(entry.path, entry.staged, entry.status === 'untracked', ignoreWhitespace);
      if (request !== this.#request) return;
      this.diff = diff;
      this.error = null;
    } catch (error) {
      if (request !== this.#request) return;
      this.diff = null;
      this.error = errorText(error);
    }
    this.loading = false;
  }

  dispose(): void {
    this.#request++;
  }
}
