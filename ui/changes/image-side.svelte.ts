import { base64ToBytes, imageMimeType, type ImageLoader } from './image-compare';

export type MeasureImage = (url: string) => Promise<{ w: number; h: number }>;

/** Natural size of an image, or a rejection when the browser cannot decode it. */
export const measureImage: MeasureImage = (url) =>
  new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ w: image.naturalWidth, h: image.naturalHeight });
    image.onerror = () => reject(new Error('undecodable'));
    image.src = url;
  });

function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/**
 * One side (before or after) of an image comparison. Each load replaces the
 * previous image, whose object URL is released; an answer for a replaced loader
 * is ignored.
 */
export class ImageSideState {
  url = $state<string | null>(null);
  bytes = $state<number | null>(null);
  w = $state(0);
  h = $state(0);
  error = $state<string | null>(null);
  loading = $state(false);

  #generation = 0;
  #measure: MeasureImage;

  constructor(measure: MeasureImage = measureImage) {
    this.#measure = measure;
  }

  get ready(): boolean {
    return this.url !== null && this.error === null && !this.loading;
  }

  async load(loader: ImageLoader | null, path: string): Promise<void> {
    const generation = ++this.#generation;
    this.#release();
    this.bytes = null;
    this.w = 0;
    this.h = 0;
    this.error = null;
    this.loading = loader !== null;
    if (!loader) return;

    let bytes: Uint8Array<ArrayBuffer>;
    try {
      bytes = base64ToBytes(await loader());
    } catch (error) {
      if (generation !== this.#generation) return;
      this.error = errorText(error);
      this.loading = false;
      return;
    }
    if (generation !== this.#generation) return;

    const url = URL.createObjectURL(new Blob([bytes], { type: imageMimeType(path) }));
    this.url = url;
    this.bytes = bytes.length;
    try {
      const size = await this.#measure(url);
      if (generation !== this.#generation) return;
      this.w = size.w;
      this.h = size.h;
    } catch {
      if (generation !== this.#generation) return;
      this.error = "Couldn't decode this image.";
    }
    this.loading = false;
  }

  /** Drops the image; called when the comparison closes. */
  dispose(): void {
    this.#generation++;
    this.#release();
  }

  #release(): void {
    if (this.url !== null) URL.revokeObjectURL(this.url);
    this.url = null;
  }
}
