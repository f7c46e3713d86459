import { highlight } from '../changes/highlight';
import type { HighlightToken } from '../changes/line-tokens';
import { errorText } from '../shell/errors';
import type { FileContent } from '../shell/records';

export type ReadFile = (file: string) => Promise<FileContent>;
export type Highlight = (text: string, path: string) => Promise<HighlightToken[][] | null>;

/**
 * The previewed file as `read_file` gave it, and its text's colours. It is
 * read again on every refresh; meanwhile the last answer for the same file
 * stays, so a refresh does not flash the placeholder. An answer for a file
 * no longer shown, or overtaken by a newer read, is dropped.
 */
export class FileReadState {
  path = $state<string | null>(null);
  content = $state.raw<FileContent | null>(null);
  error = $state<string | null>(null);
  tokens = $state.raw<HighlightToken[][] | null>(null);

  #read: ReadFile;
  #highlight: Highlight;
  #request = 0;
  #highlighted: string | null = null;
  #disposed = false;

  constructor(read: ReadFile, colour: Highlight = highlight) {
    this.#read = read;
    this.#highlight = colour;
  }

  async load(path: string | null): Promise<void> {
    const request = ++this.#request;
    if (path !== this.path) {
      this.path = path;
      this.content = null;
      this.error = null;
      this.tokens = null;
      this.#highlighted = null;
    }
    if (path === null) return;
    let content: FileContent;
    try {
      content = await this.#read(path);
    } catch (error) {
      if (request !== this.#request) return;
      this.content = null;
      this.error = errorText(error);
      return;
    }
    if (request !== this.#request) return;
    this.content = content;
    this.error = null;
    const text = content.text;
    if (text === null || text === this.#highlighted) return;
    this.tokens = null;
    this.#highlighted = text;
    const tokens = await this.#highlight(text, path);
    if (!this.#disposed && this.path === path && this.#highlighted === text) this.tokens = tokens;
  }

  dispose(): void {
    this.#disposed = true;
    this.#request++;
  }
}
