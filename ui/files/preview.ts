import { formatBytes } from '../changes/image-compare';
import type { FileContent } from '../shell/records';

/** What `read_file` returns at most; a longer file shows its beginning under the "Large file" strip. */
export const READ_LIMIT = 2_097_152;

export type FileKind = 'image' | 'svg' | 'pdf' | 'markdown' | 'other';

const KINDS: Record<string, FileKind> = {
  png: 'image',
  jpg: 'image',
  jpeg: 'image',
  gif: 'image',
  webp: 'image',
  bmp: 'image',
  ico: 'image',
  avif: 'image',
  apng: 'image',
  tif: 'image',
  tiff: 'image',
  svg: 'svg',
  pdf: 'pdf',
  md: 'markdown',
  markdown: 'markdown',
  mdx: 'markdown',
};

const IMAGE_TYPES: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
  ico: 'image/x-icon',
  avif: 'image/avif',
  apng: 'image/apng',
  svg: 'image/svg+xml',
  tif: 'image/tiff',
  tiff: 'image/tiff',
};

/** A file name's extension in lower case, without its dot; "" when it has none. */
export function extensionOf(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function fileKind(path: string): FileKind {
  const extension = extensionOf(path);
  return Object.hasOwn(KINDS, extension) ? KINDS[extension] : 'other';
}

/** The type the image viewer gives an image's bytes. */
export function imageType(path: string): string {
  const extension = extensionOf(path);
  return Object.hasOwn(IMAGE_TYPES, extension) ? IMAGE_TYPES[extension] : 'application/octet-stream';
}

export type PreviewMode = 'preview' | 'code' | 'changes';

export const MODE_LABELS: Record<PreviewMode, string> = { preview: 'Preview', code: 'Code', changes: 'Changes' };

/** The modes a file can be shown in, in the switch's order. */
export function previewModes(kind: FileKind, changed: boolean): PreviewMode[] {
  const modes: PreviewMode[] = kind === 'other' ? ['code'] : ['preview', 'code'];
  if (changed) modes.push('changes');
  return modes;
}

/** The mode to show: the chosen one while it applies, else the first (Preview when there is one, else Code). */
export function shownMode(chosen: PreviewMode | null, modes: readonly PreviewMode[]): PreviewMode {
  return chosen !== null && modes.includes(chosen) ? chosen : modes[0];
}

/** What `read_file` gave for the shown file so far. */
export interface FileRead {
  content: FileContent | null;
  error: string | null;
}

export type PreviewBody =
  | { kind: 'changes' }
  | { kind: 'image' }
  | { kind: 'pdf' }
  | { kind: 'svg'; text: string }
  | { kind: 'markdown'; text: string }
  | { kind: 'error'; text: string }
  | { kind: 'loading' }
  | { kind: 'binary'; text: string }
  | { kind: 'empty' }
  | { kind: 'code'; text: string; strip: string | null };

/** The body of the preview: the first case that applies, in a fixed order. */
export function previewBody(mode: PreviewMode, kind: FileKind, changed: boolean, read: FileRead): PreviewBody {
  const content = read.content;
  const text = content?.text ?? null;
  if (mode === 'changes' && changed) return { kind: 'changes' };
  if (mode === 'preview') {
    if (kind === 'image') return { kind: 'image' };
    if (kind === 'pdf') return { kind: 'pdf' };
    if (kind === 'svg' && text !== null) return { kind: 'svg', text };
    if (kind === 'markdown' && text !== null) return { kind: 'markdown', text };
  }
  if (read.error !== null) return { kind: 'error', text: read.error };
  if (content === null) return { kind: 'loading' };
  if (content.binary || text === null) return { kind: 'binary', text: `Binary file \u00b7 ${formatBytes(content.size)} \u00b7 no preview` };
  if (content.size === 0 || text === '') return { kind: 'empty' };
  return {
    kind: 'code',
    text,
    strip: content.truncated ? `Large file: showing the first ${formatBytes(READ_LIMIT)} of ${formatBytes(content.size)}` : null,
  };
}

/** Widths (%) of the bars standing in for a file that is being read. */
export const PREVIEW_SKELETON: readonly number[] = Array.from({ length: 14 }, (_, i) => 30 + ((41 * i) % 60));

/** The line count of a text, as the gutter numbers it: a final line end starts no line of its own. */
export function lineCount(text: string): number {
  let count = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) count++;
  return text.endsWith('\n') ? count - 1 : count;
}

/** The numbers 1 to `count`, one a line, for the gutter. */
export function gutterText(count: number): string {
  let text = '';
  for (let i = 1; i <= count; i++) text += i === count ? `${i}` : `${i}\n`;
  return text;
}
