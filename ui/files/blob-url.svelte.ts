import { errorText } from '../shell/errors';

/**
 * An object URL for the blob the latest `load` gave, revoked when a newer one
 * replaces it or the owner goes; an answer to an older load is dropped.
 */
export class BlobUrl {
  url = $state<string | null>(null);
  error = $state<string | null>(null);
  /** The byte count of the blob shown. */
  bytes = $state<number | null>(null);
  #request = 0;

  load(read: () => Promise<Blob>): void {
    const mine = ++this.#request;
    this.error = null;
    void read().then(
      (blob) => {
        if (mine !== this.#request) return;
        this.#release();
        this.bytes = blob.size;
        this.url = URL.createObjectURL(blob);
      },
      (failure) => {
        if (mine !== this.#request) return;
        this.#release();
        this.error = errorText(failure);
      },
    );
  }

  /** Drops the URL and any answer still on its way. */
  close(): void {
    this.#request++;
    this.#release();
  }

  #release(): void {
    if (this.url) URL.revokeObjectURL(this.url);
    this.url = null;
  }
}
