import { describe, expect, it } from 'vitest';
import type { FileContent } from '../shell/records';
import {
  fileKind,
  gutterText,
  imageType,
  lineCount,
  PREVIEW_SKELETON,
  previewBody,
  previewModes,
  shownMode,
  type FileKind,
  type FileRead,
  type PreviewMode,
} from './preview';

const text = (body: string, more: Partial<FileContent> = {}): FileRead => ({
  content: { text: body, binary: false, size: body.length, truncated: false, ...more },
  error: null,
});
const binary: FileRead = { content: { text: null, binary: true, size: 2048, truncated: false }, error: null };
const unread: FileRead = { content: null, error: null };
const failed: FileRead = { content: null, error: 'No such file or directory' };

describe('file kinds and image types', () => {
  it.each([
    ['logo.PNG', 'image', 'image/png'],
    ['a/photo.jpeg', 'image', 'image/jpeg'],
    ['anim.apng', 'image', 'image/apng'],
    ['scan.TIF', 'image', 'image/tiff'],
    ['favicon.ico', 'image', 'image/x-icon'],
    ['icon.svg', 'svg', 'image/svg+xml'],
    ['paper.pdf', 'pdf', 'application/octet-stream'],
    ['README.md', 'markdown', 'application/octet-stream'],
    ['notes.markdown', 'markdown', 'application/octet-stream'],
    ['page.mdx', 'markdown', 'application/octet-stream'],
    ['main.ts', 'other', 'application/octet-stream'],
    ['.png', 'other', 'application/octet-stream'],
  ])('%s is %s, typed %s', (path, kind, type) => {
    expect(fileKind(path)).toBe(kind);
    expect(imageType(path)).toBe(type);
  });
});

describe('modes', () => {
  it.each([
    ['image', false, ['preview', 'code']],
    ['markdown', true, ['preview', 'code', 'changes']],
    ['other', false, ['code']],
    ['other', true, ['code', 'changes']],
  ] as [FileKind, boolean, PreviewMode[]][])('a %s file, changed %s, offers %j', (kind, changed, modes) => {
    expect(previewModes(kind, changed)).toEqual(modes);
  });

  it('starts at the first mode and falls back to it when the chosen one stops applying', () => {
    expect(shownMode(null, ['preview', 'code'])).toBe('preview');
    expect(shownMode('changes', ['preview', 'code', 'changes'])).toBe('changes');
    expect(shownMode('changes', ['code'])).toBe('code');
  });
});

describe('previewBody: the first case that applies wins', () => {
  it.each([
    ['changes win over everything for a changed file', 'changes', 'markdown', true, failed, { kind: 'changes' }],
    ['changes without a change fall through', 'changes', 'other', false, text('x'), { kind: 'code', text: 'x', strip: null }],
    ['an image previews before it is read', 'preview', 'image', false, unread, { kind: 'image' }],
    ['an image previews even when read_file failed', 'preview', 'image', false, failed, { kind: 'image' }],
    ['a PDF previews before it is read', 'preview', 'pdf', false, unread, { kind: 'pdf' }],
    ['an SVG previews from its text', 'preview', 'svg', false, text('<svg/>'), { kind: 'svg', text: '<svg/>' }],
    ['an SVG not read yet waits', 'preview', 'svg', false, unread, { kind: 'loading' }],
    ['Markdown previews from its text', 'preview', 'markdown', false, text('# Hi'), { kind: 'markdown', text: '# Hi' }],
    ['a read error shows its text', 'code', 'other', false, failed, { kind: 'error', text: 'No such file or directory' }],
    ['Markdown that failed to read shows the error', 'preview', 'markdown', false, failed, { kind: 'error', text: 'No such file or directory' }],
    ['nothing read yet', 'code', 'image', false, unread, { kind: 'loading' }],
    ['an image as code is binary', 'code', 'image', false, binary, { kind: 'binary', text: 'Binary file · 2.0 KB · no preview' }],
    ['an empty file', 'code', 'other', false, text(''), { kind: 'empty' }],
    ['an empty Markdown file previews', 'preview', 'markdown', false, text(''), { kind: 'markdown', text: '' }],
    ['text', 'code', 'markdown', false, text('# Hi'), { kind: 'code', text: '# Hi', strip: null }],
  ] as [string, PreviewMode, FileKind, boolean, FileRead, unknown][])('%s', (_name, mode, kind, changed, read, body) => {
    expect(previewBody(mode, kind, changed, read)).toEqual(body);
  });

  it('puts the "Large file" strip over a truncated file, with 2.0 MB as the limit', () => {
    const body = previewBody('code', 'other', false, text('abc', { size: 3 * 1024 * 1024, truncated: true }));
    expect(body).toEqual({ kind: 'code', text: 'abc', strip: 'Large file: showing the first 2.0 MB of 3.0 MB' });
  });
});

describe('code layout', () => {
  it('numbers lines; a final line end starts none', () => {
    expect(lineCount('a\nb\n')).toBe(2);
    expect(lineCount('a\nb')).toBe(2);
    expect(lineCount('a')).toBe(1);
    expect(gutterText(3)).toBe('1\n2\n3');
  });

  it('draws fourteen loading bars of the fixed widths', () => {
    expect(PREVIEW_SKELETON).toHaveLength(14);
    expect(PREVIEW_SKELETON.slice(0, 4)).toEqual([30, 71, 52, 33]);
  });
});
