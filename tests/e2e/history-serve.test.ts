import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// History, details, branches and the ref dialogs through `tarn serve` on real
// repositories.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
// A 1×1 PNG, red, then blue.
const RED_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==';
const BLUE_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYPj/HwADAgH/eL9GtQAAAABJRU5ErkJggg==';
const HISTORY_LENGTH = 2000;
const MANY_BRANCHES = 300;

let fixture: RepoFixture;
let big: string;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;
/** What the page's folder prompt answers next. */
let nextFolder = '';


/** A repository of `count` commits on main, written in one fast-import stream. */
function makeLongHistory(root: string, count: number): string {
  const repo = join(root, 'long');
  git(root, 'init', '-q', '-b', 'main', repo);
  let stream = '';
  for (let i = 1; i <= count; i++) {
    const message = `Commit number ${i}`;
    const content = `line ${i}\n`;
    stream += `commit refs/heads/main\nmark :${i}\ncommitter Test Author <author@example.com> ${1_700_000_000 + i * 60} +0000\n`;
    stream += `data ${Buffer.byteLength(message)}\n${message}\n`;
    if (i > 1) stream += `from :${i - 1}\n`;
    stream += `M 100644 inline file.txt\ndata ${Buffer.byteLength(content)}\n${content}\n`;
  }
  execFileSync('git', ['fast-import', '--quiet'], { cwd: repo, input: stream });
  git(repo, 'checkout', '-q', '-f', 'main');
  // With a commit-graph, a slow read on a busy machine never brings up the offer to write one,
  // which would move the list these tests measure.
  git(repo, 'commit-graph', 'write', '--reachable');
  return repo;
}

beforeAll(async () => {
  fixture = makeRepoFixture();
  const { work, write, commitAll } = fixture;
  write(work, 'logo.png', '');
  execFileSync('sh', ['-c', `printf %s '${RED_PNG}' | base64 -d > logo.png`], { cwd: work });
  commitAll(work, 'Add the logo');
  execFileSync('sh', ['-c', `printf %s '${BLUE_PNG}' | base64 -d > logo.png`], { cwd: work });
  commitAll(work, 'Paint the logo blue');
  write(work, 'a.txt', 'one\ntwo\nthree\nfour\n');
  commitAll(work, 'Count to four');
  git(work, 'branch', 'feature', 'HEAD~1');
  git(work, 'checkout', '-q', 'feature');
  write(work, 'feature.txt', 'feature\n');
  commitAll(work, 'Feature work');
  git(work, 'branch', 'topic');
  git(work, 'branch', 'doomed');
  git(work, 'checkout', '-q', 'main');
  big = makeLongHistory(fixture.root, HISTORY_LENGTH);
  const refs = Array.from({ length: MANY_BRANCHES }, (_, i) => `create refs/heads/many/${String(i).padStart(3, '0')} HEAD~${i}\n`).join('');
  execFileSync('git', ['update-ref', '--stdin'], { cwd: big, input: refs });

  tarn = await serveTarn();
  browser = await launchChromium();
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1360, height: 860 });
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'prompt') void dialog.accept(nextFolder);
    else void dialog.accept();
  });
  await page.goto(tarn.address);
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  fixture?.remove();
});


const toast = (title: string) => page.getByTestId('toast').filter({ hasText: title });
const rows = () => page.getByTestId('commit-row');
const row = (subject: string) => rows().filter({ hasText: subject });
const sidebarRow = (section: string, name: string) => page.getByTestId(`sidebar-${section}`).locator(`[data-ref="${name}"]`);
const menuItem = (label: string) => page.getByRole('menuitem', { name: label });

/** Opens a folder in a fresh tab (or the empty one) through the welcome screen. */
async function openFolder(folder: string): Promise<void> {
  nextFolder = folder;
  if ((await page.getByRole('button', { name: 'Open repository' }).count()) === 0) {
    await page.getByRole('button', { name: 'New tab' }).click();
  }
  await page.getByRole('button', { name: 'Open repository' }).click();
  await rows().first().waitFor();
}

async function dragRow(from: Locator, to: Locator): Promise<void> {
  const a = (await from.boundingBox())!;
  const b = (await to.boundingBox())!;
  await page.mouse.move(a.x + 30, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + 36, a.y + a.height / 2 + 3);
  await page.mouse.move(b.x + 40, b.y + b.height / 2, { steps: 5 });
  await page.getByTestId('drag-chip').filter({ hasText: 'into' }).waitFor();
  await page.mouse.up();
}

const head = (repo: string) => git(repo, 'rev-parse', '--abbrev-ref', 'HEAD');

describe('history through tarn serve', () => {
  it('scrolls a 2000-commit history building only the rows in view plus 16', async () => {
    await openFolder(big);
    const list = page.getByTestId('commit-list');
    const viewport = await list.evaluate((el) => el.clientHeight);
    const rowHeight = (await rows().first().boundingBox())!.height;
    // At row boundaries and between them: the rows the view touches, plus 8 either side.
    for (const top of [0, 20_000, 20_000 + rowHeight / 2, 50_000, 50_000 + rowHeight / 3, HISTORY_LENGTH * rowHeight]) {
      const at = await list.evaluate((el, t) => {
        el.scrollTop = t;
        return el.scrollTop;
      }, top);
      const first = Math.floor(at / rowHeight);
      const end = Math.min(HISTORY_LENGTH, Math.ceil((at + viewport) / rowHeight));
      const built = () => rows().evaluateAll((all) => all.map((row) => Number(row.getAttribute('aria-posinset')) - 1));
      // The rows follow the scroll on the next frame: wait until the first and last in view are built.
      await expect.poll(async () => {
        const indexes = await built();
        return indexes.includes(first) && indexes.includes(end - 1);
      }).toBe(true);
      const indexes = await built();
      expect(indexes.length).toBeLessThanOrEqual(end - first + 16);
      for (const index of indexes) {
        expect(index).toBeGreaterThanOrEqual(first - 8);
        expect(index).toBeLessThan(end + 8);
      }
    }
    await expect.poll(() => rows().last().textContent()).toContain('Commit number 1');
    await page.getByRole('button', { name: 'Close tab' }).last().click();
  });

  it('builds the sidebar rows of a long branch list only near its view', async () => {
    await openFolder(big);
    const refRows = page.getByTestId('sidebar-branches').getByTestId('ref-row');
    await sidebarRow('branches', 'many/000').waitFor();
    expect(await refRows.count()).toBeLessThan(MANY_BRANCHES / 2);
    const last = sidebarRow('branches', 'many/299');
    expect(await last.count()).toBe(0);
    await page.locator('[data-ref-scroller]').evaluate((el) => (el.scrollTop = el.scrollHeight));
    await last.waitFor();
    expect(await last.isVisible()).toBe(true);
    expect(await refRows.count()).toBeLessThan(MANY_BRANCHES / 2);
    await page.getByRole('button', { name: 'Close tab' }).last().click();
  });

  it('selects a commit and shows its files and a diff', async () => {
    await openFolder(fixture.work);
    await row('Count to four').click();
    const details = page.getByTestId('commit-details');
    await expect.poll(() => details.getByTestId('commit-file').getAttribute('title')).toBe('a.txt');
    expect(await details.getByTestId('commit-file').count()).toBe(1);
    await expect.poll(() => details.textContent()).toContain('four');
  });

  it('shows an image comparison for a changed picture', async () => {
    await row('Paint the logo blue').click();
    await page.getByTestId('commit-details').getByTestId('commit-file').filter({ hasText: 'logo.png' }).waitFor();
    await expect.poll(() => page.getByTestId('commit-details').locator('img').count()).toBeGreaterThan(0);
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.screenshot({ path: join(SCREENSHOTS, 'serve-history-image.png') });
  });

  it('creates a branch and a tag from a commit', async () => {
    await row('Add the logo').click({ button: 'right' });
    await menuItem('New branch here…').click();
    await page.getByLabel('Branch name').fill('from-logo');
    await page.getByLabel('Switch to the new branch').uncheck();
    await page.getByRole('button', { name: 'Create branch' }).click();
    await toast('Created branch from-logo').waitFor();
    expect(git(fixture.work, 'rev-parse', 'from-logo')).toBe(git(fixture.work, 'rev-parse', 'main~2'));

    await row('Add the logo').click({ button: 'right' });
    await menuItem('New tag here…').click();
    await page.getByLabel('Tag name').fill('v0.1');
    await page.getByRole('button', { name: 'Create tag' }).click();
    await toast('Created tag v0.1').waitFor();
    expect(git(fixture.work, 'rev-parse', 'v0.1^{commit}')).toBe(git(fixture.work, 'rev-parse', 'main~2'));
  });

  it('switches branches from the switcher', async () => {
    await page.getByTestId('toolbar-branch').click();
    await page.keyboard.type('from-lo');
    await page.keyboard.press('Enter');
    await toast('Switched branch').waitFor();
    expect(head(fixture.work)).toBe('from-logo');
    // The keyboard opens it as well.
    await page.keyboard.press('Control+B');
    await page.getByTestId('branch-switcher').waitFor();
    await page.keyboard.type('main');
    await page.keyboard.press('Enter');
    await expect.poll(() => head(fixture.work)).toBe('main');
  });

  it('drags a branch onto another to merge, and to rebase', async () => {
    await dragRow(sidebarRow('branches', 'feature'), sidebarRow('branches', 'main'));
    await menuItem('Merge feature into main').click();
    await toast('Merged feature into main').waitFor();
    expect(git(fixture.work, 'merge-base', '--is-ancestor', 'feature', 'main')).toBe('');

    await dragRow(sidebarRow('branches', 'topic'), sidebarRow('branches', 'main'));
    await menuItem('Rebase topic onto main').click();
    await toast('Rebased topic onto main').waitFor();
    expect(git(fixture.work, 'merge-base', 'topic', 'main')).toBe(git(fixture.work, 'rev-parse', 'main'));
    if (head(fixture.work) !== 'main') git(fixture.work, 'checkout', '-q', 'main');

    // The toolbar's branch button stands for the current branch.
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    const button = page.getByTestId('toolbar-branch');
    await expect.poll(() => button.getAttribute('data-drop-branch')).toBe('main');
    await dragRow(sidebarRow('branches', 'topic'), button);
    await menuItem('Merge topic into main').click();
    await toast('Merged topic into main').waitFor();
    expect(git(fixture.work, 'merge-base', '--is-ancestor', 'topic', 'main')).toBe('');
  });

  it('deletes a branch after its confirmation', async () => {
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await sidebarRow('branches', 'doomed').click({ button: 'right' });
    await menuItem('Delete…').click();
    await page.getByText('Delete doomed?').waitFor();
    await page.getByRole('button', { name: 'Delete branch' }).click();
    await toast('Deleted branch doomed').waitFor();
    expect(git(fixture.work, 'branch', '--list', 'doomed')).toBe('');
  });

  it('checks out a commit and goes back with the banner', async () => {
    await row('Add the logo').click({ button: 'right' });
    await menuItem('Check out this commit').click();
    const banner = page.getByTestId('detached-banner');
    await banner.waitFor();
    expect(await banner.textContent()).toContain('Viewing an older commit');
    expect(head(fixture.work)).toBe('HEAD');
    await page.screenshot({ path: join(SCREENSHOTS, 'serve-detached-banner.png') });
    await banner.getByRole('button', { name: /^Back to / }).click();
    await expect.poll(() => head(fixture.work)).toBe('main');
    await banner.waitFor({ state: 'detached' });
  });

  it('clones a local bare repository through the clone dialog', async () => {
    await page.getByTestId('toolbar-new').click();
    await menuItem('Clone repository…').click();
    await page.getByLabel('Repository URL').fill(fixture.remote);
    await page.getByLabel('Clone into').fill(fixture.root);
    await page.getByLabel('Folder name').fill('cloned');
    await page.getByRole('button', { name: 'Clone', exact: true }).click();
    await expect.poll(() => existsSync(join(fixture.root, 'cloned', '.git'))).toBe(true);
    await expect.poll(() => page.getByTestId('tab').last().getAttribute('title')).toContain('cloned');
  });

  it('creates a new repository', async () => {
    await page.getByTestId('toolbar-new').click();
    await menuItem('New repository…').click();
    await page.getByLabel('Location').fill(fixture.root);
    await page.getByLabel('Name').fill('fresh');
    await page.getByRole('button', { name: 'Create repository' }).click();
    await expect.poll(() => existsSync(join(fixture.root, 'fresh', '.git'))).toBe(true);
    await expect.poll(() => page.getByText('No commits yet').count()).toBe(1);
  });
});
