import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { useServedPages } from './served-page';

// The Changes view through `tarn serve` on repositories each test makes:
// staging, unstaging and discarding, committing, amending, Commit & Push,
// the draft across tabs and reloads, and the screenshots it is judged by.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
// A 1×1 PNG, red, then blue.
const RED_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==';
const BLUE_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYPj/HwADAgH/eL9GtQAAAABJRU5ErkJggg==';

let fixtures: RepoFixture[] = [];
/** What the page's folder prompt answers next. */
let nextFolder = '';
/** Whether the next confirmation is cancelled; the others are accepted. */
let refuseNext = false;
mkdirSync(SCREENSHOTS, { recursive: true });
const served = useServedPages({
  folder: () => nextFolder,
  confirm: () => {
    const accept = !refuseNext;
    refuseNext = false;
    return accept;
  },
  cleanUp: () => {
    for (const fixture of fixtures) fixture.remove();
    fixtures = [];
  },
});
/** The confirmation questions asked, in order. */
const { questions } = served;
let page: Page;
// Every test starts without stored tabs or drafts.
beforeEach(async () => {
  refuseNext = false;
  page = served.page;
  await page.setViewportSize({ width: 1360, height: 860 });
});

/** A repository with one commit of a.txt, pushed to a bare remote, with its own identity for commits made by Tarn. */
function repository(): RepoFixture {
  const fixture = makeRepoFixture();
  git(fixture.work, 'config', 'user.name', 'Test Author');
  git(fixture.work, 'config', 'user.email', 'author@example.com');
  fixtures.push(fixture);
  return fixture;
}

/** Git at a given commit date, to order commits in the log. */
function gitAt(date: string, cwd: string, ...args: string[]): void {
  execFileSync('git', args, {
    cwd,
    env: { ...process.env, GIT_AUTHOR_DATE: date, GIT_COMMITTER_DATE: date, GIT_CONFIG_NOSYSTEM: '1' },
    stdio: 'ignore',
  });
}

const read = (repo: string, file: string) => readFileSync(join(repo, file), 'utf8');
/** The short status, one line per file; its leading spaces matter, so it is not trimmed. */
const porcelain = (repo: string) =>
  execFileSync('git', ['status', '--porcelain', '--untracked-files=all'], { cwd: repo, encoding: 'utf8' }).trimEnd();
const toast = (title: string) => page.getByTestId('toast').filter({ hasText: title });
const section = (id: 'conflicts' | 'staged' | 'changes') => page.getByTestId(`section-${id}`);
const row = (id: 'conflicts' | 'staged' | 'changes', name: string) =>
  section(id).getByTestId('change-row').filter({ hasText: name });
const commitButton = () => page.getByTestId('commit-button');
const message = () => page.getByTestId('commit-message');
const shot = (name: string) => page.screenshot({ path: resolve(SCREENSHOTS, name) });

/** Opens a folder in the empty tab or a new one, then shows its Changes view. */
async function openChanges(folder: string): Promise<void> {
  nextFolder = folder;
  if ((await page.getByRole('button', { name: 'Open repository' }).count()) === 0) {
    await page.getByRole('button', { name: 'New tab' }).click();
  }
  await page.getByRole('button', { name: 'Open repository' }).click();
  await page.getByTestId('commit-row').first().waitFor();
  await showChanges();
}

async function showChanges(): Promise<void> {
  await page.getByTestId('sidebar-full').getByRole('button', { name: /^Changes/ }).click();
  await page.getByTestId('changes-view').waitFor();
}

/** Presses a row's action, which shows while the pointer is over the row. */
async function rowAction(id: 'conflicts' | 'staged' | 'changes', name: string, action: string): Promise<void> {
  const target = row(id, name);
  await target.hover();
  await target.getByRole('button', { name: action }).click();
}

async function commitMenu(item: string): Promise<void> {
  await page.getByRole('button', { name: 'More commit options' }).click();
  await page.getByRole('menuitem', { name: item }).click();
}

describe('the Changes view through tarn serve', () => {
  it('stages, unstages and discards single files, discarding only once confirmed', async () => {
    const { work, write } = repository();
    write(work, 'a.txt', 'one\ntwo\nchanged\n');
    write(work, 'b.txt', 'new file\n');
    await openChanges(work);

    await expect.poll(() => section('changes').getByTestId('change-row').count()).toBe(2);
    expect(await section('changes').getByTestId('section-count').textContent()).toBe('2');
    await expect.poll(() => commitButton().textContent()).toContain('Commit all 2 files');

    await rowAction('changes', 'b.txt', 'Stage');
    await expect.poll(() => porcelain(work)).toBe(' M a.txt\nA  b.txt');
    await row('staged', 'b.txt').waitFor();
    await expect.poll(() => commitButton().textContent()).toContain('Commit 1 file');

    await rowAction('staged', 'b.txt', 'Unstage');
    await expect.poll(() => porcelain(work)).toBe(' M a.txt\n?? b.txt');
    await expect.poll(() => section('staged').count()).toBe(0);

    // A double-click stages, and a double-click on the staged row unstages again.
    await row('changes', 'a.txt').dblclick();
    await expect.poll(() => porcelain(work)).toBe('M  a.txt\n?? b.txt');
    await row('staged', 'a.txt').dblclick();
    await expect.poll(() => porcelain(work)).toBe(' M a.txt\n?? b.txt');

    refuseNext = true;
    await rowAction('changes', 'a.txt', 'Discard changes');
    await expect.poll(() => questions).toEqual(['Discard all changes to a.txt? This cannot be undone.']);
    expect(read(work, 'a.txt')).toBe('one\ntwo\nchanged\n');

    await rowAction('changes', 'a.txt', 'Discard changes');
    await expect.poll(() => porcelain(work)).toBe('?? b.txt');
    expect(read(work, 'a.txt')).toBe('one\ntwo\nthree\n');
    expect(questions).toHaveLength(2);
  });

  it('stages, unstages and discards every file at once, down to a clean tree', async () => {
    const { work, write } = repository();
    write(work, 'a.txt', 'edited\n');
    write(work, 'new/one.txt', '1\n');
    write(work, 'new/two.txt', '2\n');
    await openChanges(work);
    await expect.poll(() => section('changes').getByTestId('change-row').count()).toBe(3);

    await page.getByRole('button', { name: 'Stage all changes' }).click();
    await expect.poll(() => porcelain(work)).toBe('M  a.txt\nA  new/one.txt\nA  new/two.txt');
    await expect.poll(() => section('staged').getByTestId('change-row').count()).toBe(3);

    await page.getByRole('button', { name: 'Unstage all' }).click();
    await expect.poll(() => porcelain(work)).toBe(' M a.txt\n?? new/one.txt\n?? new/two.txt');

    await page.getByRole('button', { name: 'Discard all changes' }).click();
    await expect.poll(() => porcelain(work)).toBe('');
    expect(questions).toEqual(['Discard all changes to 3 files? This cannot be undone.']);

    await page.getByText('Working tree clean').waitFor();
    await page.getByText('Nothing to commit. Go make something beautiful.').waitFor();
    expect(await page.getByTestId('commit-hint').count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Write the message with AI from all your changes' }).isDisabled()).toBe(true);
    await shot('changes-clean.png');
  });

  it('commits every change in all-mode with the message trimmed into summary and body', async () => {
    const { work, write } = repository();
    write(work, 'a.txt', 'edited\n');
    write(work, 'b.txt', 'added\n');
    await openChanges(work);
    await expect.poll(() => commitButton().textContent()).toContain('Commit all 2 files');
    expect(await commitButton().isDisabled()).toBe(true);
    expect(await page.getByTestId('commit-hint').textContent()).toContain('Write a message, or use');

    await message().fill('  Write both files  \n\n\n   Because they belong together.  \n');
    await expect
      .poll(() => page.getByTestId('commit-hint').textContent())
      .toContain('Nothing is staged, so all changes will be committed. Use + on a file to commit only some.');
    await message().press('Control+Enter');

    await expect.poll(() => git(work, 'log', '-1', '--format=%B')).toBe('Write both files\n\nBecause they belong together.');
    await toast('Committed').waitFor();
    expect(porcelain(work)).toBe('');
    expect(git(work, 'show', '--name-only', '--format=', 'HEAD')).toBe('a.txt\nb.txt');
    await expect.poll(() => message().inputValue()).toBe('');
    await page.getByText('Working tree clean').waitFor();
  });

  it('amends the HEAD commit keeping its body, past a newer branch named HEADER', async () => {
    const { work, write } = repository();
    write(work, 'b.txt', 'first\n');
    git(work, 'add', '-A');
    git(work, 'commit', '-q', '-m', 'Add b\n\nThe body explains why b exists.\nIt has two lines.');
    // A commit on a branch whose name begins with HEAD, newer than HEAD, so it comes first in the log.
    git(work, 'checkout', '-q', '-b', 'HEADER');
    write(work, 'header.txt', 'x\n');
    git(work, 'add', '-A');
    gitAt('2030-01-01T00:00:00Z', work, 'commit', '-q', '-m', 'Work on HEADER');
    git(work, 'checkout', '-q', 'main');
    write(work, 'b.txt', 'second\n');
    git(work, 'add', 'b.txt');
    const count = git(work, 'rev-list', '--count', 'HEAD');
    await openChanges(work);
    await row('staged', 'b.txt').waitFor();

    await commitMenu('Amend last commit');
    await expect.poll(() => message().inputValue()).toBe('Add b\n\nThe body explains why b exists.\nIt has two lines.');
    await page.getByTestId('amend-strip').getByText('Amending the last commit').waitFor();
    await expect.poll(() => commitButton().textContent()).toContain('Amend with 1 file');
    await commitButton().click();

    await toast('Commit amended').waitFor();
    await expect.poll(() => git(work, 'log', '-1', '--format=%B')).toBe('Add b\n\nThe body explains why b exists.\nIt has two lines.');
    expect(git(work, 'rev-list', '--count', 'HEAD')).toBe(count);
    expect(git(work, 'show', 'HEAD:b.txt')).toBe('second');
    expect(git(work, 'log', '-1', '--format=%s', 'HEADER')).toBe('Work on HEADER');
    await expect.poll(() => page.getByTestId('amend-strip').count()).toBe(0);
  });

  it('commits and pushes to the bare remote with Commit & Push', async () => {
    const { work, remote, write } = repository();
    write(work, 'a.txt', 'pushed\n');
    git(work, 'add', 'a.txt');
    write(work, 'later.txt', 'stays\n');
    await openChanges(work);
    await row('staged', 'a.txt').waitFor();
    await message().fill('Push this');
    await expect
      .poll(() => page.getByTestId('commit-hint').textContent())
      .toContain('Only the staged files will be committed. The other 1 stay for later.');

    await commitMenu('Commit & Push');
    await toast('Pushed').waitFor();
    await expect.poll(() => git(remote, 'log', '-1', '--format=%s', 'main')).toBe('Push this');
    expect(git(remote, 'rev-parse', 'main')).toBe(git(work, 'rev-parse', 'HEAD'));
    expect(porcelain(work)).toBe('?? later.txt');
  });

  it('keeps each repository draft across switching tabs and a reload', async () => {
    const first = repository();
    const second = repository();
    first.write(first.work, 'a.txt', 'first\n');
    second.write(second.work, 'a.txt', 'second\n');
    await openChanges(first.work);
    await message().fill('Draft for the first\n\nwith a body');
    await openChanges(second.work);
    await expect.poll(() => message().inputValue()).toBe('');
    await message().fill('Second draft');

    await page.getByTestId('tab').nth(0).click();
    await showChanges();
    await expect.poll(() => message().inputValue()).toBe('Draft for the first\n\nwith a body');

    await page.reload();
    await page.getByTestId('commit-row').first().waitFor();
    await page.getByTestId('tab').nth(0).click();
    await showChanges();
    await expect.poll(() => message().inputValue()).toBe('Draft for the first\n\nwith a body');
    await page.getByTestId('tab').nth(1).click();
    await showChanges();
    await expect.poll(() => message().inputValue()).toBe('Second draft');
  });

  it('shows conflicts, staged changes and changes with untracked files, and marks a conflict resolved', async () => {
    const { work, write, commitAll } = repository();
    git(work, 'checkout', '-q', '-b', 'feature');
    write(work, 'a.txt', 'one\ntwo\nfrom feature\n');
    commitAll(work, 'Change a on feature');
    git(work, 'checkout', '-q', 'main');
    write(work, 'a.txt', 'one\ntwo\nfrom main\n');
    commitAll(work, 'Change a on main');
    expect(() => git(work, 'merge', 'feature')).toThrow();
    write(work, 'staged.txt', 'ready\n');
    git(work, 'add', 'staged.txt');
    write(work, 'src/notes.md', 'not yet\n');
    await openChanges(work);

    await row('conflicts', 'a.txt').waitFor();
    await row('staged', 'staged.txt').waitFor();
    await row('changes', 'notes.md').waitFor();
    expect(await section('conflicts').locator('header').textContent()).toContain('Merge Conflicts');
    expect(await section('staged').locator('header').textContent()).toContain('Staged Changes');
    expect(await row('changes', 'notes.md').getAttribute('title')).toBe('src/notes.md');
    expect(await row('changes', 'notes.md').locator('[title="Untracked"]').textContent()).toBe('U');
    // The first conflict is selected by itself.
    await expect.poll(() => row('conflicts', 'a.txt').getAttribute('aria-selected')).toBe('true');
    await message().fill('Merge feature');
    await shot('changes-groups.png');

    await rowAction('conflicts', 'a.txt', 'Mark resolved as it is');
    await expect.poll(() => git(work, 'diff', '--name-only', '--diff-filter=U')).toBe('');
    expect(questions).toEqual([
      'Mark a.txt as resolved as it is now? Make sure no conflict markers (<<<<<<<) are left in it.',
    ]);
    await row('staged', 'a.txt').waitFor();
  });

  it('blocks all-mode with a conflict, and colours a long summary', async () => {
    const { work, write, commitAll } = repository();
    git(work, 'checkout', '-q', '-b', 'feature');
    write(work, 'a.txt', 'feature\n');
    commitAll(work, 'Feature');
    git(work, 'checkout', '-q', 'main');
    write(work, 'a.txt', 'main\n');
    commitAll(work, 'Main');
    expect(() => git(work, 'merge', 'feature')).toThrow();
    write(work, 'b.txt', 'untracked\n');
    await openChanges(work);
    await row('conflicts', 'a.txt').waitFor();

    const summary = 'Explain why the parser keeps every tab as one column when it measures indentation';
    await message().fill(`${summary}\n\nOne line of description.`);
    expect(await commitButton().isDisabled()).toBe(true);
    await expect
      .poll(() => page.getByTestId('commit-hint').textContent())
      .toContain('Resolve the conflicted files, or stage only the files you want.');
    const counter = page.getByTestId('summary-counter');
    await expect.poll(() => counter.textContent()).toBe(`Summary ${summary.length}/72`);
    expect(await counter.getAttribute('title')).toBe('Keep the summary (first line) under 72 characters so it reads well everywhere');
    expect(await counter.evaluate((e) => getComputedStyle(e).color)).toBe('rgb(243, 185, 76)');
    await page.getByText('· description 1 line').waitFor();
    await shot('changes-long-summary.png');

    await page.getByRole('button', { name: 'Clear', exact: true }).click();
    await expect.poll(() => message().inputValue()).toBe('');
    await expect.poll(() => message().evaluate((e) => e === document.activeElement)).toBe(true);
  });

  it('compares a changed picture with the index, and shows a new one alone', async () => {
    const { work, commitAll } = repository();
    writeFileSync(join(work, 'logo.png'), Buffer.from(RED_PNG, 'base64'));
    commitAll(work, 'Add the logo');
    writeFileSync(join(work, 'logo.png'), Buffer.from(BLUE_PNG, 'base64'));
    writeFileSync(join(work, 'icon.png'), Buffer.from(RED_PNG, 'base64'));
    await openChanges(work);
    const side = page.getByTestId('changes-view');

    await row('changes', 'logo.png').click();
    await expect.poll(() => side.locator('img').evaluateAll((images) => images.map((i) => (i as HTMLImageElement).alt))).toEqual([
      'Before',
      'After',
    ]);
    await row('changes', 'icon.png').click();
    await side.getByText('This image is new.').waitFor();
    await expect.poll(() => side.locator('img').evaluateAll((images) => images.map((i) => (i as HTMLImageElement).alt))).toEqual([
      'Added',
    ]);
  });

  it('builds only the rows in view of 3000 changed files', async () => {
    const { work } = repository();
    for (let i = 0; i < 3000; i++) writeFileSync(join(work, `f${String(i).padStart(4, '0')}.txt`), `${i}\n`);
    await openChanges(work);
    await expect.poll(() => section('changes').getByTestId('section-count').textContent()).toBe('3000');
    const visible = async () => section('changes').getByTestId('change-row').count();
    expect(await visible()).toBeLessThanOrEqual(40);
    await page.getByTestId('file-lists').evaluate((e) => (e.scrollTop = 28 * 1500));
    await section('changes').getByTestId('change-row').filter({ hasText: 'f1500.txt' }).waitFor();
    expect(await visible()).toBeLessThanOrEqual(40);
    await expect.poll(() => commitButton().textContent()).toContain('Commit all 3000 files');
  });
});
