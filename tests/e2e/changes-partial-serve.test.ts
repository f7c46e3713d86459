import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { useServedPages } from './served-page';

// Picking lines and hunks in the Changes view's diff through `tarn serve`: staging some lines
// and committing them, unstaging a line, and discarding a hunk once confirmed; each checked
// with Git, with screenshots of the picked lines in both modes.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

let fixture: RepoFixture | null = null;
let nextFolder = '';
mkdirSync(SCREENSHOTS, { recursive: true });
// Every confirmation asked is accepted; `questions` holds them in order.
const served = useServedPages({
  folder: () => nextFolder,
  confirm: () => true,
  cleanUp: () => {
    fixture?.remove();
    fixture = null;
  },
});
const { questions } = served;
let page: Page;
beforeEach(() => {
  page = served.page;
});

// Thirty lines, changed at lines 2, 15 and 28: three hunks.
const BEFORE = Array.from({ length: 30 }, (_, i) => `line ${i + 1}\n`).join('');
const AFTER = BEFORE.replace('line 2\n', 'second\n').replace('line 15\n', 'fifteenth\n').replace('line 28\n', 'twenty-eighth\n');

/** A repository whose notes.txt holds the three changes, staged or not. */
function repository(staged: boolean): string {
  fixture = makeRepoFixture();
  const { work, write, commitAll } = fixture;
  git(work, 'config', 'user.name', 'Test Author');
  git(work, 'config', 'user.email', 'author@example.com');
  write(work, 'notes.txt', BEFORE);
  commitAll(work, 'Add notes');
  write(work, 'notes.txt', AFTER);
  if (staged) git(work, 'add', 'notes.txt');
  return work;
}

async function openChanges(folder: string, section: 'staged' | 'changes'): Promise<void> {
  nextFolder = folder;
  await page.getByRole('button', { name: 'Open repository' }).click();
  await page.getByTestId('commit-row').first().waitFor();
  await page.getByTestId('sidebar-full').getByRole('button', { name: /^Changes/ }).click();
  await page.getByTestId(`section-${section}`).getByTestId('change-row').filter({ hasText: 'notes.txt' }).click();
  await page.locator('.hunk-action').first().waitFor();
}

/** The row of the diff whose code is exactly `code`, in the mode shown. */
const codeRow = (code: string): Locator =>
  page.locator('tr.line').filter({ has: page.locator('td.code', { hasText: new RegExp(`^${code}$`) }) });
const picked = () => page.getByTestId('picked-count');
const shot = (name: string) => page.screenshot({ path: join(SCREENSHOTS, name) });
const read = (repo: string) => readFileSync(join(repo, 'notes.txt'), 'utf8');

describe('picking lines in the Changes view through tarn serve', () => {
  it('stages two lines of a three-hunk change, and the commit holds exactly those lines', async () => {
    const work = repository(false);
    await openChanges(work, 'changes');
    expect(await page.locator('.unified tr.hunk').count()).toBe(3);

    // A click in the unified gutter, then Space on the line the arrow moves to.
    await codeRow('second').locator('td.gutter').first().click();
    await expect.poll(() => picked().textContent()).toBe('1 line selected');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Space');
    await expect.poll(() => picked().textContent()).toBe('2 lines selected');
    await page.keyboard.press('Space');
    await expect.poll(() => picked().textContent()).toBe('1 line selected');
    await shot('unified-selection.png');

    // The second line is picked in the split view's new-side gutter.
    await page.getByRole('button', { name: 'Split', exact: true }).click();
    await page.locator('.split').waitFor();
    await codeRow('twenty-eighth').locator('td.num.add').click();
    await expect.poll(() => picked().textContent()).toBe('2 lines selected');
    await shot('split-selection.png');

    await page.keyboard.press('s');
    await expect.poll(() => git(work, 'diff', '--cached', '--numstat')).toBe('2\t0\tnotes.txt');
    // The same file stays selected, its diff read again with nothing picked.
    await expect.poll(() => picked().count()).toBe(0);
    await expect.poll(() => page.locator('.split tr.hunk').count()).toBe(3);
    await expect.poll(() => page.getByTestId('section-changes').getByTestId('change-row').getAttribute('aria-selected')).toBe('true');

    await page.getByTestId('commit-message').fill('Take two lines');
    await page.getByTestId('commit-button').click();
    await expect.poll(() => git(work, 'log', '-1', '--format=%s')).toBe('Take two lines');
    const added = git(work, 'show', '--format=', 'HEAD')
      .split('\n')
      .filter((line) => /^[-+](?![-+]{2} )/.test(line));
    expect(added).toEqual(['+second', '+twenty-eighth']);
    expect(read(work)).toBe(AFTER);
  });

  it('unstages one line from the staged diff with U', async () => {
    const work = repository(true);
    await openChanges(work, 'staged');
    expect(await page.getByRole('button', { name: 'Stage hunk', exact: true }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Unstage hunk', exact: true }).count()).toBe(3);
    await codeRow('fifteenth').locator('td.gutter').first().click();
    await page.keyboard.press('u');
    await expect.poll(() => git(work, 'diff', '--cached', '--numstat')).toBe('2\t3\tnotes.txt');
    expect(git(work, 'show', ':notes.txt')).toBe(AFTER.replace('fifteenth\n', '').trimEnd());
    expect(read(work)).toBe(AFTER);
    await expect.poll(() => picked().count()).toBe(0);
  });

  it('discards one hunk once confirmed, leaving the others', async () => {
    const work = repository(false);
    await openChanges(work, 'changes');
    const hunk = page.locator('.unified tr.hunk').nth(1);
    await hunk.getByRole('button', { name: 'Discard hunk' }).hover();
    await shot('discard-hunk.png');
    await hunk.getByRole('button', { name: 'Discard hunk' }).click();
    await expect.poll(() => read(work)).toBe(AFTER.replace('fifteenth\n', 'line 15\n'));
    expect(questions).toEqual(['Discard this hunk of notes.txt? This cannot be undone.']);
    expect(git(work, 'diff', '--cached')).toBe('');
    await expect.poll(() => page.locator('.unified tr.hunk').count()).toBe(2);
  });
});
