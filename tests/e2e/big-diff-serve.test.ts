import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// A commit that rewrites a file of 10,000 lines, opened through `tarn serve`: the
// diff shows with a number of table rows bounded by the view, whatever its length,
// and the page keeps answering while it is shown and scrolled. A commit of thousands
// of files likewise builds only the file rows in view.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const LINES = 10_000;
/** Far above the rows a view of this size builds, far below the diff's 20,001. */
const MOST_ROWS = 200;
const MANY_FILES = 5_000;

let root: string;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;

beforeAll(async () => {
  root = mkdtempSync('/var/tmp/tarn-e2e-big-');
  const repo = join(root, 'big');
  git(root, 'init', '-q', '-b', 'main', repo);
  const file = (word: string) => Array.from({ length: LINES }, (_, i) => `  export const ${word}${i + 1} = lookup(table, ${i + 1});\n`).join('');
  writeFileSync(join(repo, 'generated.ts'), file('entry'));
  git(repo, 'add', '-A');
  git(repo, 'commit', '-q', '-m', 'Generate the table');
  writeFileSync(join(repo, 'generated.ts'), file('record'));
  git(repo, 'commit', '-q', '-am', 'Rename every entry');
  mkdirSync(join(repo, 'vendor'));
  for (let i = 1; i <= MANY_FILES; i++) writeFileSync(join(repo, 'vendor', `part-${String(i).padStart(4, '0')}.txt`), `${i}\n`);
  git(repo, 'add', '-A');
  git(repo, 'commit', '-q', '-m', 'Vendor the parts');
  execFileSync('git', ['gc', '-q'], { cwd: repo });

  tarn = await serveTarn(repo);
  browser = await launchChromium();
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1360, height: 860 });
  await page.goto(tarn.address);
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

const tableRows = () => page.evaluate(() => document.querySelectorAll('.diff-viewer tr').length);
/** A frame drawn within a short time: the page is not held up. */
const answersQuickly = () =>
  page.evaluate(
    () =>
      new Promise<number>((done) => {
        const start = performance.now();
        requestAnimationFrame(() => done(performance.now() - start));
      }),
  );

async function scrollDiffTo(fraction: number): Promise<void> {
  await page.evaluate((fraction) => {
    const body = document.querySelector<HTMLElement>('.diff-viewer .body')!;
    body.scrollTop = fraction * (body.scrollHeight - body.clientHeight);
  }, fraction);
}

/** The new-side numbers of the unified rows in the page. */
const shownNumbers = () =>
  page.evaluate(() =>
    [...document.querySelectorAll('.diff-viewer .unified tr.line')].map((row) => Number(row.children[1].textContent) || null),
  );

describe('a diff of 10,000 changed lines', () => {
  it('shows with a bounded number of rows, scrolls to its end and keeps the page answering', async () => {
    await page.getByTestId('commit-row').filter({ hasText: 'Rename every entry' }).click();
    await page.getByTestId('commit-file').filter({ hasText: 'generated.ts' }).click();
    await expect.poll(() => page.locator('.diff-viewer .count').allTextContents(), { timeout: 30_000 }).toEqual([`+${LINES}`, `\u2212${LINES}`]);
    expect(await tableRows()).toBeLessThan(MOST_ROWS);
    expect(await answersQuickly()).toBeLessThan(1_000);
    await page.locator('.diff-viewer').screenshot({ path: resolve(SCREENSHOTS, 'big-diff-unified.png') });

    // The last added line is reachable, and the rows stay bounded at the end.
    await scrollDiffTo(1);
    await expect.poll(async () => (await shownNumbers()).includes(LINES)).toBe(true);
    expect(await tableRows()).toBeLessThan(MOST_ROWS);

    // Side by side: the rows pair each deleted line with its rewrite, the word marks are there.
    await page.getByRole('button', { name: 'Split', exact: true }).click();
    await scrollDiffTo(0.5);
    await expect.poll(() => page.locator('.diff-viewer .split tr.line').count()).toBeGreaterThan(10);
    expect(await tableRows()).toBeLessThan(MOST_ROWS);
    const row = await page.evaluate(() => {
      const cells = document.querySelector('.diff-viewer .split tr.line')!.children;
      return [cells[0].textContent, cells[2].textContent, cells[3].querySelector('.hl')?.textContent];
    });
    expect(row[0]).toBe(row[1]);
    expect(row[2]).toMatch(/^record\d+$/);
    expect(await answersQuickly()).toBeLessThan(1_000);
    await page.locator('.diff-viewer').screenshot({ path: resolve(SCREENSHOTS, 'big-diff-split.png') });
  });

  it('copies a selection dragged across rows that left the view', async () => {
    await page.getByRole('button', { name: 'Unified', exact: true }).click();
    await scrollDiffTo(0);
    const body = (await page.locator('.diff-viewer .body').boundingBox())!;
    const firstCode = (await page.locator('.diff-viewer .unified tr.line td.code').first().boundingBox())!;
    // Select from the first line down, then scroll far past it: the selection and its rows stay.
    await page.mouse.move(firstCode.x + 2, firstCode.y + firstCode.height / 2);
    await page.mouse.down();
    await page.mouse.move(firstCode.x + 200, body.y + body.height - 5, { steps: 4 });
    await page.mouse.up();
    const selected = await page.evaluate(() => document.getSelection()!.toString());
    expect(selected.trimStart()).toMatch(/^export const entry1 = /);
    await scrollDiffTo(0.9);
    await expect.poll(async () => (await shownNumbers()).some((n) => n !== null && n > 8_000)).toBe(true);
    expect(await page.evaluate(() => document.getSelection()!.toString())).toBe(selected);
    expect(await tableRows()).toBeLessThan(2 * MOST_ROWS);

    // A scroll handled before the new selection's own event still keeps its rows.
    await scrollDiffTo(0);
    await expect.poll(() => page.locator('.diff-viewer tr[data-row="26"]').count()).toBe(1);
    const fresh = await page.evaluate(() => {
      const code = (row: number) => document.querySelector(`.diff-viewer tr[data-row="${row}"] td.code`)!;
      document.getSelection()!.setBaseAndExtent(code(20), 0, code(26), code(26).childNodes.length);
      const body = document.querySelector<HTMLElement>('.diff-viewer .body')!;
      body.scrollTop = 0.9 * (body.scrollHeight - body.clientHeight);
      body.dispatchEvent(new Event('scroll'));
      return document.getSelection()!.toString();
    });
    expect(fresh.trimStart()).toMatch(/^export const entry20 = /);
    await expect.poll(async () => (await shownNumbers()).some((n) => n !== null && n > 8_000)).toBe(true);
    expect(await page.evaluate(() => document.getSelection()!.toString())).toBe(fresh);
  });
});

describe('a commit of 5,000 files', () => {
  it('lists them all with file rows bounded by the view', async () => {
    await page.getByTestId('commit-row').filter({ hasText: 'Vendor the parts' }).click();
    const head = page.getByTestId('commit-details').locator('.files-head');
    await expect.poll(() => head.textContent(), { timeout: 30_000 }).toBe(`Files ${MANY_FILES}`);
    const files = page.getByTestId('commit-file');
    expect(await files.count()).toBeLessThan(MOST_ROWS);
    expect(await files.first().textContent()).toContain('part-0001.txt');
    expect(await answersQuickly()).toBeLessThan(1_000);

    // The column scrolls to the last file, still with few rows built.
    await page.getByTestId('commit-details').locator('.info').evaluate((info) => (info.scrollTop = info.scrollHeight));
    await expect.poll(() => files.last().textContent()).toContain(`part-${MANY_FILES}.txt`);
    expect(await files.count()).toBeLessThan(MOST_ROWS);
    await files.last().click();
    await expect.poll(() => page.locator('.diff-viewer .count').allTextContents()).toEqual(['+1', '\u22120']);
  });
});
