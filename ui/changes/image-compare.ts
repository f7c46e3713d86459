/** Yields the bytes of one side of an image change, Base64-encoded. */
export type ImageLoader = () => Promise<string>;

export type ImageMode = 'side' | 'swipe' | 'onion' | 'difference';

export const IMAGE_MODES: readonly { id: ImageMode; label: string }[] = [
  { id: 'side', label: 'Side by side' },
  { id: 'swipe', label: 'Swipe' },
  { id: 'onion', label: 'Onion skin' },
  { id: 'difference', label: 'Difference' },
];

const MIME_TYPES: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
  ico: 'image/x-icon',
  avif: 'image/avif',
  svg: 'image/svg+xml',
  tif: 'image/tiff',
  tiff: 'image/tiff',
};

export function imageMimeType(path: string): string {
  const name = path.split('/').pop() ?? '';
  const dot = name.lastIndexOf('.');
  const extension = dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
  return Object.hasOwn(MIME_TYPES, extension) ? MIME_TYPES[extension] : 'application/octet-stream';
}

export function base64ToBytes(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** Byte counts as the interface writes them everywhere: B, then KB and MB with one decimal. */
export function formatBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** Small images are doubled up to 480 pixels; large ones keep their size. */
export function displayWidth(width: number): number {
  return Math.max(width, Math.min(2 * width, 480));
}

/** Tiny images (icons) are scaled with crisp pixels rather than smoothed. */
export function isPixelated(width: number): boolean {
  return width <= 64;
}

/**
 * The change in byte size as a rounded percentage, or null when there is none to
 * show: no change, or an empty old image, against which no ratio exists.
 */
export function sizeChange(before: number, after: number): { text: string; grew: boolean } | null {
  if (!(before > 0) || !Number.isFinite(after)) return null;
  const percent = Math.round(((after - before) / before) * 100);
  if (percent === 0) return null;
  return { text: `(${percent > 0 ? '+' : ''}${percent}%)`, grew: percent > 0 };
}

/** The shared frame of the overlay modes: the larger width over the larger height. */
export function frameGeometry(
  before: { w: number; h: number },
  after: { w: number; h: number },
): { w: number; h: number; aspectRatio: string; maxWidth: number } {
  const w = Math.max(before.w, after.w, 1);
  const h = Math.max(before.h, after.h, 1);
  return { w, h, aspectRatio: `${w} / ${h}`, maxWidth: displayWidth(w) };
}

/**
 * Where an image sits in the shared frame, in per cent of the frame: both images
 * keep one scale, centred, so an image smaller than the other is not stretched.
 */
export function framePlacement(
  side: { w: number; h: number },
  frame: { w: number; h: number },
): { left: number; top: number; width: number; height: number } {
  const fw = Math.max(frame.w, 1);
  const fh = Math.max(frame.h, 1);
  const width = (side.w / fw) * 100;
  const height = (side.h / fh) * 100;
  return { left: (100 - width) / 2, top: (100 - height) / 2, width, height };
}

/** Clip of the before image in swipe mode: only the left `percent` of the frame shows it. */
export function swipeClip(percent: number): string {
  return `inset(0 ${100 - percent}% 0 0)`;
}

/** Where a pointer at clientX puts the swipe divider, in per cent of the frame. */
export function swipePercent(clientX: number, frameLeft: number, frameWidth: number): number {
  if (frameWidth <= 0) return 50;
  return Math.min(100, Math.max(0, ((clientX - frameLeft) / frameWidth) * 100));
}
