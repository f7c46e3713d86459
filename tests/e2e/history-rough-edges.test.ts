import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// Three rough edges of the History view found on real repositories, through
// `tarn serve` in Chromium: a double-click on a low row with nothing selected,
// the text selection a branch drag left behind, and the checked-out row that
// the detached banner pushed out of the list.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
/** Commits on main after the fixture's first: enough to scroll the list at any split. */
const STEPS = 48;
const DOUBLE_CLICK_MS = 400;

let fixture: RepoFixture;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;
let problems: string[];

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  fixture = makeRepoFixture();
  const { work, write, commitAll } = fixture;
  for (let i = 1; i <= STEPS; i++) {
    write(work, 'steps.txt', `step ${i}\n`);
    commitAll(work, `Step ${i}`);
  }
  // Branches low in the list, whose badges and sidebar rows are dragged.
  git(work, 'branch', 'feature', 'main~40');
  git(work, 'branch', 'topic', 'main~44');
  tarn = await serveTarn();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  fixture?.remove();
});

/** Each test opens the repository in a page of its own, on main, with the details closed. */
beforeEach(async () => {
  if (git(fixture.work, 'rev-parse', '--abbrev-ref', 'HEAD') !== 'main') git(fixture.work, 'checkout', '-q', 'main');
  page = await browser.context.newPage();
  problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'prompt') void dialog.accept(fixture.work);
    else void dialog.accept();
  });
  await page.setViewportSize({ width: 1360, height: 860 });
  await page.goto(tarn.address);
  await page.getByRole('button', { name: 'Open repository' }).click();
  await rows().first().waitFor();
  // Opening selects the newest commit; these tests start from no selection.
  await page.getByRole('button', { name: 'Close details (Esc)' }).click();
  await details().waitFor({ state: 'detached' });
  return async () => {
    // Forget the open tab, so that the next page starts at the welcome screen.
    await page.evaluate(() => localStorage.clear());
    await page.close();
    expect(problems).toEqual([]);
  };
});

const rows = () => page.getByTestId('commit-row');
const row = (subject: string) => rows().filter({ has: page.getByText(subject, { exact: true }) });
const list = () => page.getByTestId('commit-list');
const details = () => page.getByTestId('commit-details');
const menu = () => page.getByTestId('context-menu');
const menuItem = (label: string) => page.getByRole('menuitem', { name: label });
const sidebarRow = (name: string) => page.getByTestId('sidebar-branches').locator(`[data-ref="${name}"]`);
const badge = (name: string) => rows().getByTestId('ref-badge').filter({ hasText: name });
const shot = (name: string) => page.screenshot({ path: join(SCREENSHOTS, name) });

type Box = { x: number; y: number; width: number; height: number };
const box = async (locator: Locator): Promise<Box> => (await locator.boundingBox())!;

/** The rows fully inside the list's visible area, top to bottom, by subject. */
async function rowsInView(): Promise<{ subject: string; box: Box }[]> {
  const view = await list().evaluate((el) => {
    const r = el.getBoundingClientRect();
    return { top: r.top + el.clientTop, bottom: r.top + el.clientTop + el.clientHeight };
  });
  const found: { subject: string; box: Box }[] = [];
  for (const built of await rows().all()) {
    const b = await built.boundingBox();
    if (!b || b.y < view.top || b.y + b.height > view.bottom) continue;
    found.push({ subject: (await built.locator('.subject').textContent()) ?? '', box: b });
  }
  return found.sort((a, b) => a.box.y - b.box.y);
}

/** Whether the row of a subject lies fully within the list's visible area. */
async function fullyInView(subject: string): Promise<boolean> {
  return (await rowsInView()).some((r) => r.subject === subject);
}

/** The text selected in the page, and whether any range is selected at all. */
const selection = () =>
  page.evaluate(() => {
    const s = window.getSelection();
    return { text: s?.toString() ?? '', type: s?.type ?? 'None' };
  });

/** Presses on a branch, moves past the drag threshold a little at a time as a hand would, then to a point. */
async function dragTo(from: Locator, to: { x: number; y: number }): Promise<void> {
  const a = await box(from);
  const start = { x: a.x + Math.min(30, a.width / 2), y: a.y + a.height / 2 };
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  for (let step = 1; step <= 4; step++) await page.mouse.move(start.x + 2 * step, start.y + step);
  await page.getByTestId('drag-chip').waitFor();
  await page.mouse.move(to.x, to.y, { steps: 6 });
}

async function middle(target: Locator): Promise<{ x: number; y: number }> {
  const b = await box(target);
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

/** Once the drag has ended: nothing selected, not even a character of a branch name. */
async function expectNoSelectionAfterDrag(): Promise<void> {
  await page.getByTestId('drag-chip').waitFor({ state: 'detached' });
  expect(await selection()).toEqual({ text: '', type: expect.not.stringMatching(/^Range$/) });
}

/** The times of the clicks the list receives, to check that two clicks fell within the double-click window. */
async function recordClicks(): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { clickTimes: number[] };
    w.clickTimes = [];
    document.addEventListener('click', () => w.clickTimes.push(performance.now()), { capture: true });
  });
}
const clickTimes = () => page.evaluate(() => (window as unknown as { clickTimes: number[] }).clickTimes);

describe('history rough edges through tarn serve', () => {
  it('opens the switch menu on a double-click on a low row with nothing selected', async () => {
    const shown = await rowsInView();
    expect(shown.length).toBeGreaterThan(12);
    // A row in the lower part: the details, opening below, would cover it.
    const low = shown[shown.length - 2];
    // On the subject's text, where a double-click would otherwise select a word.
    const subject = await box(row(low.subject).locator('.subject'));
    const at = { x: subject.x + subject.width / 2, y: low.box.y + low.box.height / 2 };
    await page.mouse.dblclick(at.x, at.y);

    await menu().waitFor();
    await expect.poll(() => menu().textContent()).toContain(low.subject);
    expect(await menuItem('Check out this commit').isVisible()).toBe(true);
    expect(await row(low.subject).getAttribute('aria-selected')).toBe('true');
    // A double-click on a row is a command: it selects no word of the row.
    expect(await selection()).toMatchObject({ text: '' });
    // The details open once the double-click window has passed, the row still in view.
    await details().waitFor();
    await expect.poll(() => fullyInView(low.subject)).toBe(true);
    await shot('history-low-row-double-click.png');

    await menuItem('Cancel').click();
    await menu().waitFor({ state: 'detached' });
    expect(git(fixture.work, 'rev-parse', '--abbrev-ref', 'HEAD')).toBe('main');
  });

  it('selects the second of two clicks on different low rows, and opens no menu', async () => {
    await recordClicks();
    const shown = await rowsInView();
    const first = shown[shown.length - 3];
    const second = shown[shown.length - 1];
    await page.mouse.click(first.box.x + 300, first.box.y + first.box.height / 2);
    await page.mouse.click(second.box.x + 300, second.box.y + second.box.height / 2);
    const [a, b] = await clickTimes();
    expect(b - a, 'the two clicks fell within the double-click window').toBeLessThan(DOUBLE_CLICK_MS);

    await expect.poll(() => row(second.subject).getAttribute('aria-selected')).toBe('true');
    await details().waitFor();
    await expect.poll(() => details().getByRole('heading').first().textContent()).toContain(second.subject);
    await expect.poll(() => fullyInView(second.subject)).toBe(true);
    expect(await row(first.subject).getAttribute('aria-selected')).toBe('false');
    expect(await menu().count()).toBe(0);
  });

  it('selects the second of two clicks on different rows with the details open, and opens no menu', async () => {
    await row('Step 48').click();
    await details().waitFor();
    await recordClicks();
    const shown = await rowsInView();
    const first = shown[shown.length - 2];
    const second = shown[shown.length - 1];
    await page.mouse.click(first.box.x + 300, first.box.y + first.box.height / 2);
    await page.mouse.click(second.box.x + 300, second.box.y + second.box.height / 2);
    const [a, b] = await clickTimes();
    expect(b - a).toBeLessThan(DOUBLE_CLICK_MS);
    await expect.poll(() => row(second.subject).getAttribute('aria-selected')).toBe('true');
    await expect.poll(() => details().getByRole('heading').first().textContent()).toContain(second.subject);
    expect(await menu().count()).toBe(0);
  });

  it('leaves no text selected after dropping a sidebar branch on another', async () => {
    await dragTo(sidebarRow('topic'), await middle(sidebarRow('feature')));
    await page.getByTestId('drag-chip').filter({ hasText: 'into feature' }).waitFor();
    await page.mouse.up();
    await menuItem('Merge topic into feature').waitFor();
    await expectNoSelectionAfterDrag();
    await menuItem('Cancel').click();
    expect(await selection()).toMatchObject({ text: '' });
  });

  it('leaves no text selected after a sidebar drag cancelled with Escape, or dropped nowhere', async () => {
    await dragTo(sidebarRow('topic'), await middle(sidebarRow('main')));
    await page.keyboard.press('Escape');
    await expectNoSelectionAfterDrag();
    await page.mouse.up();
    expect(await selection()).toMatchObject({ text: '' });
    expect(await menu().count()).toBe(0);

    // Over the rows of the list, away from any badge.
    await dragTo(sidebarRow('feature'), await middle(list()));
    await page.getByTestId('drag-chip').filter({ hasText: 'Drop on a branch to merge' }).waitFor();
    await page.mouse.up();
    await expectNoSelectionAfterDrag();
    expect(await menu().count()).toBe(0);
  });

  it('leaves no text selected after dropping a history badge on another', async () => {
    // Both sit near the end of the list: its rows are built only near the view.
    await list().evaluate((el) => (el.scrollTop = el.scrollHeight));
    const topicBadge = badge('topic');
    const featureBadge = badge('feature');
    await expect.poll(async () => (await topicBadge.isVisible()) && (await featureBadge.isVisible())).toBe(true);
    await dragTo(topicBadge, await middle(featureBadge));
    await page.getByTestId('drag-chip').filter({ hasText: 'into feature' }).waitFor();
    await page.mouse.up();
    await menuItem('Merge topic into feature').waitFor();
    await expectNoSelectionAfterDrag();
    await page.keyboard.press('Escape');
    await menu().waitFor({ state: 'detached' });
    expect(await selection()).toMatchObject({ text: '' });
    expect(git(fixture.work, 'rev-parse', 'feature')).toBe(git(fixture.work, 'rev-parse', 'main~40'));
  });

  it('keeps the checked-out row in view when the detached banner appears', async () => {
    await row('Step 48').click();
    await details().waitFor();
    // The row of Step 20 sits right at the bottom of the list.
    const target = 'Step 20';
    const height = (await box(rows().first())).height;
    const index = STEPS - 20;
    await list().evaluate((el, bottom) => (el.scrollTop = bottom - el.clientHeight), (index + 1) * height);
    await expect.poll(() => fullyInView(target)).toBe(true);
    const shown = await rowsInView();
    expect(shown[shown.length - 1].subject).toBe(target);

    const at = await box(row(target).locator('.subject'));
    await page.mouse.dblclick(at.x + at.width / 2, at.y + at.height / 2);
    await menuItem('Check out this commit').click();
    const banner = page.getByTestId('detached-banner');
    await banner.waitFor();
    await expect.poll(() => git(fixture.work, 'rev-parse', 'HEAD')).toBe(git(fixture.work, 'rev-parse', 'main~28'));
    await expect.poll(() => row(target).getAttribute('aria-selected')).toBe('true');
    await expect.poll(() => details().getByRole('heading').first().textContent()).toContain(target);
    await expect.poll(() => fullyInView(target)).toBe(true);
    expect(await selection()).toMatchObject({ text: '' });
    await shot('history-detached-row-in-view.png');

    await banner.getByRole('button', { name: /^Back to / }).click();
    await expect.poll(() => git(fixture.work, 'rev-parse', '--abbrev-ref', 'HEAD')).toBe('main');
  });
});
