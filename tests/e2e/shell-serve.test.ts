import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git, gitStatus, makeRepoFixture, type RepoFixture } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// The frame through `tarn serve` on real repositories, driven only by its own
// controls.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

let fixture: RepoFixture;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;


beforeAll(async () => {
  fixture = makeRepoFixture();
  tarn = await serveTarn();
  browser = await launchChromium();
  page = await browser.context.newPage();
  // The browser face asks for folders and confirmations with the page's own boxes.
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'prompt') void dialog.accept(fixture.work);
    else void dialog.accept();
  });
  await page.goto(tarn.address);
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  fixture?.remove();
});

/** Re-reads the active tab, as the window does when it gets the focus back. */
async function refocus(): Promise<void> {
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
}


const toast = (title: string) => page.getByTestId('toast').filter({ hasText: title });
const changesCount = () => page.getByTestId('tab').first().locator('.count');

describe('tarn serve with real repositories', () => {
  it('opens a repository from the welcome screen', async () => {
    await page.getByRole('button', { name: 'Open repository' }).click();
    await expect.poll(() => page.getByTestId('toolbar-branch').textContent()).toContain('main');
    expect(await page.getByTestId('tab').first().getAttribute('title')).toBe(fixture.work);
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.screenshot({ path: join(SCREENSHOTS, 'serve-repository.png') });
  });

  it('applies a stash the test made from the "New" menu', async () => {
    fixture.write(fixture.work, 'a.txt', 'one\ntwo\nthree\nfour\n');
    git(fixture.work, 'stash', 'push', '-q', '-m', 'four');
    await refocus();
    await page.getByTestId('toolbar-new').click();
    await page.getByRole('menuitem', { name: 'Apply latest stash' }).click();
    await toast('Stash applied').waitFor();
    await expect.poll(() => changesCount().textContent()).toBe('1');
    expect(readFileSync(join(fixture.work, 'a.txt'), 'utf8')).toBe('one\ntwo\nthree\nfour\n');
    git(fixture.work, 'checkout', '-q', '--', 'a.txt');
    await refocus();
    await expect.poll(() => changesCount().count()).toBe(0);
  });

  it('fetches, pulls and pushes against a local bare remote, with the count badges', async () => {
    fixture.write(fixture.other, 'b.txt', 'from elsewhere\n');
    fixture.commitAll(fixture.other, 'Second commit');
    fixture.write(fixture.other, 'c.txt', 'and more\n');
    fixture.commitAll(fixture.other, 'Third commit');
    git(fixture.other, 'push', '-q', 'origin', 'main');

    await page.getByTestId('toolbar-fetch').click();
    await toast('Fetched').waitFor();
    await expect.poll(() => page.getByTestId('badge-pull').textContent()).toBe('2');

    await page.getByTestId('toolbar-pull').click();
    await toast('Pulled').waitFor();
    await expect.poll(() => page.getByTestId('badge-pull').count()).toBe(0);
    expect(git(fixture.work, 'log', '-1', '--format=%s')).toBe('Third commit');

    fixture.write(fixture.work, 'd.txt', 'local work\n');
    fixture.commitAll(fixture.work, 'Local commit');
    await refocus();
    await expect.poll(() => page.getByTestId('badge-push').textContent()).toBe('1');
    await page.getByTestId('toolbar-push').click();
    await toast('Pushed').waitFor();
    await expect.poll(() => page.getByTestId('badge-push').count()).toBe(0);
    expect(git(fixture.remote, 'rev-parse', 'main')).toBe(git(fixture.work, 'rev-parse', 'HEAD'));
  });

  it('shows a conflicted merge in the banner, aborts it after confirming, and continues once resolved', async () => {
    const { work } = fixture;
    git(work, 'switch', '-q', '-c', 'feature');
    fixture.write(work, 'a.txt', 'one\nTWO from feature\nthree\n');
    fixture.commitAll(work, 'Change two on feature');
    git(work, 'switch', '-q', 'main');
    fixture.write(work, 'a.txt', 'one\ntwo on main\nthree\n');
    fixture.commitAll(work, 'Change two on main');
    const startMerge = () => expect(gitStatus(work, 'merge', '-q', 'feature')).not.toBe(0);

    startMerge();
    await refocus();
    const banner = page.getByTestId('operation-banner');
    await expect
      .poll(() => banner.textContent())
      .toContain('Merge in progress · 1 conflicted file. Resolve it in Changes, then continue.');
    expect(await banner.getByRole('button', { name: 'Continue' }).isDisabled()).toBe(true);
    await page.screenshot({ path: join(SCREENSHOTS, 'serve-operation-banner.png') });

    const questions: string[] = [];
    page.on('dialog', (d) => d.type() === 'confirm' && questions.push(d.message()));
    await banner.getByRole('button', { name: 'Abort' }).click();
    await toast('Merge aborted').waitFor();
    await expect.poll(() => banner.count()).toBe(0);
    expect(questions).toEqual(['Abort the merge? Your branch goes back to how it was before it started.']);
    expect(gitStatus(work, 'rev-parse', '-q', '--verify', 'MERGE_HEAD')).not.toBe(0);

    startMerge();
    await refocus();
    await expect.poll(() => banner.textContent()).toContain('1 conflicted file');
    fixture.write(work, 'a.txt', 'one\ntwo, settled\nthree\n');
    git(work, 'add', 'a.txt');
    await refocus();
    await expect.poll(() => banner.textContent()).toContain('Merge in progress · no conflicts left. Continue to finish it.');
    await banner.getByRole('button', { name: 'Continue' }).click();
    await toast('Merge completed').waitFor();
    await expect.poll(() => banner.count()).toBe(0);
    expect(git(work, 'log', '-1', '--format=%P').split(' ')).toHaveLength(2);
  });
});
