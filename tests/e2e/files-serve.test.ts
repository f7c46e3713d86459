import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { deflateSync } from 'node:zlib';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// The Files view through `tarn serve` on real repositories: the tree and its
// filter, every kind of preview, and files created, renamed and moved to the
// desktop trash through the dialogs. The served process has a home of its own,
// so the trash it fills is the test's.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const PAGE_TITLE = 'Tarn';
const BIG_BYTES = 3 * 1024 * 1024;

let fixture: RepoFixture;
let home: string;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;
/** What the page's folder prompt answers. */
let nextFolder = '';
let questions: string[] = [];
let problems: string[] = [];

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** A `width` × `height` PNG of a colour gradient, written without any image library. */
function gradientPng(width: number, height: number): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const framed = Buffer.alloc(body.length + 8);
    framed.writeUInt32BE(data.length, 0);
    body.copy(framed, 4);
    framed.writeUInt32BE(crc32(body), body.length + 4);
    return framed;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; x++) rows.set([255 - (x * 200) / width, 60 + (y * 150) / height, 120 + (x * 120) / width], row + 1 + x * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** A one-page PDF that says its greeting; the cross-reference table's offsets are counted, not guessed. */
function helloPdf(): string {
  const objects = [
    '<</Type/Catalog/Pages 2 0 R>>',
    '<</Type/Pages/Kids[3 0 R]/Count 1>>',
    '<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>',
    '<</Length 44>>\nstream\nBT /F1 28 Tf 40 90 Td (Hello, PDF) Tj ET\nendstream',
    '<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>',
  ];
  let pdf = '%PDF-1.4\n';
  const offsets = objects.map((body, i) => {
    const at = pdf.length;
    pdf += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const table = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const at of offsets) pdf += `${String(at).padStart(10, '0')} 00000 n \n`;
  pdf += `trailer\n<</Size ${objects.length + 1}/Root 1 0 R>>\nstartxref\n${table}\n%%EOF\n`;
  return pdf;
}

// Would retitle the page, or leave a mark on it, if it ever ran there.
const HOSTILE_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" onload="document.title='svg ran'">
<script>document.title = 'svg ran'; window.svgRan = true;</script>
<circle cx="60" cy="60" r="50" fill="#7c5cff"/><text x="60" y="66" text-anchor="middle" fill="white" font-size="16">SVG</text>
</svg>
`;

const README = `# Sample project

A **sample** with a [guide](docs/guide/intro.md), a [site](https://example.com/home) and a [way down](#the-end).

![Logo](assets/logo.png) ![Icon](assets/icon.svg) ![Badge](https://example.com/badge.svg)

\`\`\`ts
const answer: number = 42;
\`\`\`

<script>document.title = 'markdown ran'; window.markdownRan = true;</script>
<img src="assets/missing.png" onerror="window.markdownRan = true">
<iframe src="assets/icon.svg"></iframe>
<svg><circle r="4"/><script>window.markdownRan = true</script></svg>
<style>body { display: none }</style>

## The end
`;

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  fixture = makeRepoFixture();
  const { work, write, commitAll } = fixture;
  write(work, 'README.md', README);
  write(work, 'docs/readme.md', '# Docs\n');
  write(work, 'docs/guide/intro.md', '# Intro\n\nRead the [setup](../setup.md) first.\n');
  write(work, 'docs/setup.md', '# Setup\n\nInstall it.\n');
  write(work, 'src/main.ts', 'export function main(): number {\n  return 1;\n}\n');
  write(work, 'src/draft.ts', 'export const draft = 1;\n');
  write(work, 'names/alpha.txt', 'a\n');
  write(work, 'names/Beta.txt', 'b\n');
  write(work, 'names/éclair.txt', 'c\n');
  write(work, 'names/Ecole.txt', 'd\n');
  write(work, 'empty.txt', '');
  write(work, 'assets/icon.svg', HOSTILE_SVG);
  writeFileSync(join(work, 'assets/logo.png'), gradientPng(96, 64));
  writeFileSync(join(work, 'docs/paper.pdf'), helloPdf(), 'latin1');
  commitAll(work, 'Add the sample project');
  // Untracked, and over the 2 MiB a preview reads.
  write(work, 'big.txt', `${'0123456789abcde\n'.repeat(BIG_BYTES / 16)}`);
  write(work, 'src/main.ts', 'export function main(): number {\n  return 2;\n}\n');
  // Staged, then changed again: the tree shows the unstaged change.
  write(work, 'src/draft.ts', 'export const draft = 2;\n');
  git(work, 'add', 'src/draft.ts');
  write(work, 'src/draft.ts', 'export const draft = 3;\n');

  home = join(fixture.root, 'home');
  mkdirSync(home);
  tarn = await serveTarn(undefined, { HOME: home, XDG_DATA_HOME: join(home, '.local/share') });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  fixture?.remove();
});

beforeEach(async () => {
  questions = [];
  problems = [];
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1360, height: 860 });
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'prompt') return void dialog.accept(nextFolder);
    questions.push(dialog.message());
    void dialog.accept();
  });
  // Every test starts without stored tabs. Cleared before the page's own code runs: a page
  // still restoring the last test's tabs would store them again after a later clear.
  // Frames (the PDF viewer's) have no storage of their own to clear.
  await page.addInitScript(() => {
    if (window === window.top) localStorage.clear();
  });
  await page.goto(tarn.address);
});

afterEach(async () => {
  // Closed first, so a failed test leaves no page behind that would keep writing the stored tabs.
  await page.close();
  expect(problems).toEqual([]);
});

const shot = (name: string) => page.screenshot({ path: resolve(SCREENSHOTS, name) });
const tree = () => page.getByRole('tree', { name: 'Project files' });
const row = (path: string) => tree().locator(`[data-testid="tree-row"][data-path="${path}"]`);
const shownPaths = () => tree().getByTestId('tree-row').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-path')));
const preview = () => page.getByTestId('file-preview');
const body = () => page.getByTestId('preview-body');
const menuItem = (name: string) => page.getByTestId('context-menu').getByRole('menuitem', { name, exact: true });
const dialog = () => page.getByTestId('form-dialog');

async function openFiles(folder = fixture.work): Promise<void> {
  nextFolder = folder;
  await page.getByRole('button', { name: 'Open repository' }).click();
  await page.getByTestId('commit-row').first().waitFor();
  await page.getByTestId('sidebar-full').getByRole('button', { name: /^Files/ }).click();
  await tree().getByTestId('tree-row').first().waitFor();
}

/** Selects a file by clicking its row, opening the folders above it first. */
async function pick(path: string): Promise<void> {
  const parts = path.split('/');
  for (let i = 1; i < parts.length; i++) {
    const folder = parts.slice(0, i).join('/');
    if ((await row(folder).getAttribute('aria-expanded')) !== 'true') await row(folder).click();
  }
  await row(path).click();
  await expect.poll(() => preview().getAttribute('data-path')).toBe(path);
}

describe('the Files view through tarn serve', () => {
  it('lists the tree folders first in locale order, marks changes, moves by keys and filters', async () => {
    await openFiles();
    expect(await shownPaths()).toEqual(['assets', 'docs', 'names', 'src', 'a.txt', 'big.txt', 'empty.txt', 'README.md']);
    await expect.poll(() => page.getByTestId('tree-footer').textContent()).toBe('16 files · 3 changed');
    expect(await page.getByTestId('preview-empty').textContent()).toContain('Pick a file to view it');

    await row('names').click();
    await expect.poll(shownPaths).toContain('names/alpha.txt');
    const names = (await shownPaths()).filter((p) => p!.startsWith('names/'));
    expect(names).toEqual(['names/alpha.txt', 'names/Beta.txt', 'names/éclair.txt', 'names/Ecole.txt']);

    // A folder with changes inside has its dot; a file staged and changed again shows the unstaged letter.
    expect(await row('src').getByTestId('tree-changes-dot').getAttribute('title')).toBe('Contains changes');
    expect(await row('names').getByTestId('tree-changes-dot').count()).toBe(0);
    await row('src').click();
    const draft = row('src/draft.ts').getByTestId('tree-status');
    expect([await draft.textContent(), await draft.getAttribute('title')]).toEqual(['M', 'Modified']);
    expect(await row('big.txt').getByTestId('tree-status').textContent()).toBe('U');

    // Keys: down onto a file selects it; left goes to the folder, and again closes it.
    await row('src/draft.ts').click();
    await page.keyboard.press('ArrowDown');
    await expect.poll(() => preview().getAttribute('data-path')).toBe('src/main.ts');
    await page.keyboard.press('ArrowLeft');
    await expect.poll(() => row('src').getAttribute('class')).toContain('cursor');
    await page.keyboard.press('ArrowLeft');
    await expect.poll(() => row('src').getAttribute('aria-expanded')).toBe('false');
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => row('src').getAttribute('aria-expanded')).toBe('true');

    // The filter lists matching files flat, each with its folder; Escape empties it.
    const filter = page.getByPlaceholder('Find a file…');
    await filter.fill('read');
    await expect.poll(shownPaths).toEqual(['docs/readme.md', 'README.md']);
    expect(await row('docs/readme.md').textContent()).toContain('docs');
    await pick('README.md');
    await shot('files-filter.png');
    await filter.fill('no such file');
    expect(await page.getByTestId('tree-empty').textContent()).toBe('No matching files');
    await filter.press('Escape');
    await expect.poll(shownPaths).toContain('assets');

    // "Show changes" selects the file's unstaged row in the Changes view.
    await row('src/draft.ts').click({ button: 'right' });
    await menuItem('Show changes').click();
    await page.getByTestId('changes-view').waitFor();
    const selected = page.getByTestId('section-changes').locator('[data-testid="change-row"][aria-selected="true"]');
    await expect.poll(() => selected.getAttribute('data-path')).toBe('src/draft.ts');
  });

  it('previews code, a large file, Markdown, images, an SVG that holds a script, a PDF and changes', async () => {
    await openFiles();

    await pick('src/main.ts');
    await expect.poll(() => body().locator('.code.highlighted span[style*="color"]').count()).toBeGreaterThan(0);
    expect(await page.getByTestId('preview-size').textContent()).toBe('47 B');
    const modes = await page.getByRole('group', { name: 'Show as' }).getByRole('button').allTextContents();
    expect(modes.map((m) => m.trim())).toEqual(['Code', 'Changes']);
    await shot('files-preview-code.png');
    await page.getByRole('button', { name: 'Changes', exact: true }).click();
    await expect.poll(() => body().textContent()).toContain('return 2;');
    await shot('files-preview-changes.png');

    await pick('big.txt');
    await expect.poll(() => page.getByTestId('large-file-strip').textContent()).toBe('Large file: showing the first 2.0 MB of 3.0 MB');
    expect(await page.getByTestId('preview-size').textContent()).toBe('3.0 MB');
    await shot('files-preview-large.png');

    await pick('empty.txt');
    await expect.poll(async () => (await body().textContent())?.trim()).toBe('Empty file');

    // Markdown: repository images read from the files, the remote one a placeholder, nothing hostile left.
    await pick('README.md');
    const doc = page.getByTestId('markdown-document');
    await expect.poll(() => doc.locator('h1').textContent()).toBe('Sample project');
    const logo = doc.locator('img[alt="Logo"]');
    await expect.poll(() => logo.evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth)).toBe(96);
    expect(await logo.getAttribute('src')).toMatch(/^data:image\/png;base64,/);
    const icon = doc.locator('img[alt="Icon"]');
    await expect.poll(() => icon.evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth)).toBe(120);
    expect(await icon.getAttribute('src')).toMatch(/^data:image\/svg\+xml;base64,/);
    expect(await doc.getByTestId('remote-image').getAttribute('title')).toBe('https://example.com/badge.svg');
    await expect.poll(() => doc.locator('pre code span[style*="color"]').count()).toBeGreaterThan(0);
    expect(await doc.locator('script, iframe, style, svg, object, [onerror]').count()).toBe(0);
    expect(await doc.locator('img:not([hidden])').count()).toBe(2);
    await shot('files-preview-markdown.png');

    await doc.getByRole('link', { name: 'site' }).click();
    await page.getByTestId('toast').filter({ hasText: 'Link copied' }).filter({ hasText: 'https://example.com/home' }).waitFor();
    await doc.getByRole('link', { name: 'guide' }).click();
    await expect.poll(() => preview().getAttribute('data-path')).toBe('docs/guide/intro.md');
    await page.getByTestId('markdown-document').getByRole('link', { name: 'setup' }).click();
    await expect.poll(() => preview().getAttribute('data-path')).toBe('docs/setup.md');
    await expect.poll(() => row('docs/setup.md').getAttribute('aria-selected')).toBe('true');
    // The breadcrumb opens the tree again down to a folder after "Collapse all" closed it.
    await page.getByRole('button', { name: 'Collapse all' }).click();
    await expect.poll(() => row('docs').getAttribute('aria-expanded')).toBe('false');
    await preview().getByTitle('Show docs in the tree').click();
    await expect.poll(() => row('docs/setup.md').getAttribute('aria-selected')).toBe('true');

    await pick('assets/logo.png');
    const image = page.getByTestId('preview-image');
    await expect.poll(() => page.getByTestId('image-dimensions').textContent()).toBe('96 × 64 px');
    expect(await image.getAttribute('src')).toMatch(/^blob:/);
    expect(await image.getAttribute('title')).toBe('Actual size');
    await shot('files-preview-image.png');
    await image.click();
    expect(await image.getAttribute('title')).toBe('Fit to view');
    expect(await page.getByTestId('image-viewer').getByRole('button', { name: 'Fit', exact: true }).count()).toBe(1);

    // The SVG shows as an image: its script never runs in the page.
    await pick('assets/icon.svg');
    const svg = page.getByTestId('preview-image');
    await expect.poll(() => svg.evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth)).toBe(120);
    expect(await svg.getAttribute('src')).toMatch(/^blob:/);
    expect(await body().locator('svg circle, iframe, object, embed').count()).toBe(0);
    await shot('files-preview-svg.png');
    await page.getByRole('button', { name: 'Code', exact: true }).click();
    await expect.poll(() => body().textContent()).toContain("window.svgRan = true");

    await pick('docs/paper.pdf');
    const frame = page.getByTestId('pdf-frame');
    expect(await frame.getAttribute('title')).toBe('docs/paper.pdf');
    expect(await frame.getAttribute('src')).toMatch(/^blob:/);
    // The browser's document viewer takes the frame over only for a blob typed as a PDF, and
    // its toolbar counts the pages once it has read the document.
    const pages = async () => {
      const viewer = page.frames().find((f) => f.url().startsWith('chrome-extension://'));
      type Toolbar = { docLength?: number };
      return viewer?.evaluate(() => (document.querySelector('pdf-viewer')?.shadowRoot?.querySelector('#toolbar') as Toolbar | null)?.docLength);
    };
    await expect.poll(pages).toBe(1);
    await shot('files-preview-pdf.png');

    // Nothing the repository holds ran in the page.
    expect(await page.title()).toBe(PAGE_TITLE);
    expect(await page.evaluate(() => ({ svg: 'svgRan' in window, markdown: 'markdownRan' in window }))).toEqual({ svg: false, markdown: false });
  });
});

describe('file operations through the dialogs', () => {
  let ops: string;

  beforeAll(() => {
    ops = join(fixture.root, 'ops');
    git(fixture.root, 'init', '-q', '-b', 'main', ops);
    fixture.write(ops, 'keep.txt', 'keep\n');
    fixture.commitAll(ops, 'First');
  });

  const trashed = () => {
    const folder = join(home, '.local/share/Trash/files');
    return existsSync(folder) ? readdirSync(folder).sort() : [];
  };

  it('creates, renames and moves files to the trash', async () => {
    await openFiles(ops);

    // The toolbar's "New" menu asks with the same dialog, at the root.
    await page.getByRole('button', { name: 'New', exact: true }).click();
    await menuItem('File…').click();
    expect(await dialog().getByLabel('File name').getAttribute('placeholder')).toBe('notes.md');
    await dialog().getByRole('button', { name: 'Cancel' }).click();

    // From the root menu: a name that leaves the repository is refused before it reaches the core.
    await tree().click({ button: 'right', position: { x: 100, y: 300 } });
    await menuItem('New file…').click();
    expect(await dialog().getByRole('heading').textContent()).toBe('New file');
    expect(await dialog().textContent()).toContain('Use slashes to create it inside folders, e.g. src/utils/math.ts');
    const name = dialog().getByLabel('File name');
    expect(await name.getAttribute('placeholder')).toBe('notes.md');
    await name.fill('../x');
    await expect.poll(() => dialog().getByRole('alert').textContent()).toBe('Paths must stay inside the repository.');
    expect(await dialog().getByRole('button', { name: 'Create file' }).isDisabled()).toBe(true);

    await name.fill('a/b/c.txt');
    await dialog().getByRole('button', { name: 'Create file' }).click();
    await expect.poll(() => existsSync(join(ops, 'a/b/c.txt'))).toBe(true);
    await expect.poll(() => preview().getAttribute('data-path')).toBe('a/b/c.txt');
    expect(await row('a').getAttribute('aria-expanded')).toBe('true');
    expect(await row('a/b').getAttribute('aria-expanded')).toBe('true');
    await expect.poll(async () => (await body().textContent())?.trim()).toBe('Empty file');

    // A folder inside a folder, from the folder's own menu.
    await row('a').click({ button: 'right' });
    await menuItem('New folder…').click();
    expect(await dialog().textContent()).toContain('Inside a/');
    await dialog().getByLabel('Folder name').fill('notes');
    await dialog().getByRole('button', { name: 'Create folder' }).click();
    await expect.poll(() => existsSync(join(ops, 'a/notes'))).toBe(true);
    await expect.poll(() => row('a/notes').getAttribute('aria-expanded')).toBe('true');

    await row('a/b/c.txt').click({ button: 'right' });
    await menuItem('Rename…').click();
    expect(await dialog().getByRole('heading').textContent()).toBe('Rename file');
    const path = dialog().getByLabel('New path');
    expect(await path.inputValue()).toBe('a/b/c.txt');
    await path.fill('a/b/renamed.txt');
    await shot('files-rename-dialog.png');
    await dialog().getByRole('button', { name: 'Rename', exact: true }).click();
    await expect.poll(() => existsSync(join(ops, 'a/b/renamed.txt'))).toBe(true);
    expect(existsSync(join(ops, 'a/b/c.txt'))).toBe(false);
    await expect.poll(() => preview().getAttribute('data-path')).toBe('a/b/renamed.txt');

    await row('a/b/renamed.txt').click({ button: 'right' });
    await menuItem('Move to trash').click();
    await expect.poll(() => existsSync(join(ops, 'a/b/renamed.txt'))).toBe(false);
    expect(questions).toEqual(['Move a/b/renamed.txt to the trash?']);
    expect(trashed()).toContain('renamed.txt');
    await page.getByTestId('toast').filter({ hasText: 'Moved a/b/renamed.txt to the trash' }).waitFor();

    // A folder goes with everything in it, and the selection inside it is cleared.
    await pick('keep.txt');
    await tree().click({ button: 'right', position: { x: 100, y: 300 } });
    await menuItem('New file…').click();
    await dialog().getByLabel('File name').fill('a/inner.txt');
    await dialog().getByRole('button', { name: 'Create file' }).click();
    await expect.poll(() => preview().getAttribute('data-path')).toBe('a/inner.txt');
    await row('a').click({ button: 'right' });
    await menuItem('Move to trash').click();
    await expect.poll(() => existsSync(join(ops, 'a'))).toBe(false);
    expect(questions.at(-1)).toBe('Move the folder a and everything in it to the trash?');
    expect(trashed()).toContain('a');
    await expect.poll(() => page.getByTestId('preview-empty').count()).toBe(1);
    await expect.poll(shownPaths).toEqual(['keep.txt']);
  });
});
