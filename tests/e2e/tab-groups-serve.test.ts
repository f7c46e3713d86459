import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// Tab groups through `tarn serve` on real repositories: made from the tab menu,
// closed and reopened from a new tab, joined by dragging a tab onto a folded
// group, and stepped through from the keyboard.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

let root: string;
const repos: Record<string, string> = {};
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;
/** What the page's folder prompt answers next. */
let nextFolder = '';

/** A repository with one commit, named after its folder. */
function makeRepo(name: string): string {
  const dir = join(root, name);
  mkdirSync(dir);
  git(dir, 'init', '-q', '-b', 'main');
  git(dir, 'commit', '-q', '--allow-empty', '-m', `Start ${name}`);
  return dir;
}

beforeAll(async () => {
  root = mkdtempSync('/var/tmp/tarn-groups-');
  for (const name of ['alpha', 'beta', 'gamma', 'delta']) repos[name] = makeRepo(name);
  tarn = await serveTarn();
  browser = await launchChromium();
  page = await browser.context.newPage();
  page.on('dialog', (dialog) => void (dialog.type() === 'prompt' ? dialog.accept(nextFolder) : dialog.accept()));
  await page.goto(tarn.address);
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  rmSync(root, { recursive: true, force: true });
});

const tabs = () => page.getByTestId('tab');
const tabTitled = (name: string) => tabs().filter({ has: page.locator('.title', { hasText: new RegExp(`^${name}$`) }) });
const stack = () => page.getByTestId('group-stack');
const openGroup = () => page.getByTestId('group-open');
const storedTabs = () =>
  page.evaluate(() => JSON.parse(localStorage.getItem('tarn.tabs')!) as { paths: string[]; groups: (string | null)[]; active: number });
/** The active tab's repository name, from the stored tabs: a folded group does not draw its tabs. */
const activeTitle = async () => {
  const stored = await storedTabs();
  return stored.paths[stored.active]?.split('/').pop() ?? null;
};

async function openInNewTab(name: string): Promise<void> {
  nextFolder = repos[name];
  if ((await page.getByTestId('welcome').count()) === 0) await page.getByRole('button', { name: 'New tab', exact: true }).click();
  await page.getByRole('button', { name: 'Open repository' }).click();
  await expect.poll(activeTitle).toBe(name);
  await page.getByTestId('toolbar-branch').waitFor();
}

/** Presses on one element and releases over another, moving in steps as a hand would. */
async function dragOnto(from: Locator, to: Locator): Promise<void> {
  const a = (await from.boundingBox())!;
  const b = (await to.boundingBox())!;
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 - 10, a.y + a.height / 2, { steps: 3 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 8 });
  await page.mouse.up();
}

describe('tab groups', () => {
  it('makes a group from two tabs, closes it with its toast and reopens it from a new tab', async () => {
    await openInNewTab('alpha');
    await openInNewTab('beta');

    await tabTitled('alpha').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Add to new group…' }).click();
    const form = page.getByTestId('form-dialog');
    await form.getByText('New group', { exact: true }).waitFor();
    await form.getByText("Pick the repositories that belong together. They'll open side by side, and the group is saved.").waitFor();
    await form.getByPlaceholder('e.g. Client work').fill('Client work');
    const option = (name: string) => form.locator('label.option', { hasText: name }).locator('input');
    expect(await option('alpha').isChecked()).toBe(true);
    await option('beta').check();
    await form.getByRole('button', { name: 'Create group' }).click();

    await openGroup().waitFor();
    await expect.poll(() => openGroup().getByTestId('tab').count()).toBe(2);
    expect(await tabTitled('alpha').getAttribute('title')).toBe(`Client work · ${repos.alpha}`);
    await page.locator('header.bar').screenshot({ path: join(SCREENSHOTS, 'tab-groups-open.png') });

    await openGroup().getByRole('button', { name: 'Client work' }).click({ button: 'right' });
    await page.getByTestId('context-menu').waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, 'tab-groups-menu.png') });
    await page.getByRole('menuitem', { name: /^Close group/ }).click();

    const toast = page.getByTestId('toast').filter({ hasText: 'Closed Client work' });
    await toast.getByText("It's saved. Reopen it any time from a new tab.").waitFor();
    await expect.poll(() => tabs().count()).toBe(1);
    await page.getByTestId('welcome').waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, 'tab-groups-welcome.png') });

    await page.getByTestId('welcome-group').filter({ hasText: 'Client work' }).getByText('Client work').click();
    // The group's tabs show at once and fill in as their repositories open.
    await expect.poll(activeTitle).toBe('alpha');
    await expect.poll(() => openGroup().locator('.title').allTextContents()).toEqual(['alpha', 'beta']);
    expect(await tabs().count()).toBe(2);
  });

  it('adds a tab dragged onto a folded group, and steps past the folded group in one stop', async () => {
    await openInNewTab('gamma');
    await openInNewTab('delta');
    // The active tab is outside the group, so the group shows folded.
    await stack().waitFor();
    expect(await stack().getAttribute('title')).toBe('Client work · 2 repositories. Click to unfold (Ctrl ↑/↓), right-click for options');
    await page.locator('header.bar').screenshot({ path: join(SCREENSHOTS, 'tab-groups-folded.png') });

    await dragOnto(tabTitled('delta'), stack());
    await expect.poll(async () => (await storedTabs()).groups.filter((g) => g !== null).length).toBe(3);
    expect((await storedTabs()).paths).toEqual([repos.alpha, repos.beta, repos.delta, repos.gamma]);

    // beta becomes the group's remembered tab; from gamma, the folded group is one stop, at beta.
    await tabTitled('beta').click();
    await tabTitled('gamma').click();
    await stack().waitFor();
    await page.keyboard.press('Control+ArrowLeft');
    await expect.poll(activeTitle).toBe('beta');
    // Folded on beta, the group stays one stop: the next step goes to gamma, not to delta.
    await openGroup().getByRole('button', { name: 'Client work' }).click();
    await stack().waitFor();
    await page.keyboard.press('Control+ArrowRight');
    await expect.poll(activeTitle).toBe('gamma');
    await page.keyboard.press('Control+ArrowRight');
    await expect.poll(activeTitle).toBe('beta');
    // Unfolded, each of its tabs is a stop.
    await stack().click();
    await openGroup().waitFor();
    await page.keyboard.press('Control+ArrowRight');
    await expect.poll(activeTitle).toBe('delta');
  });
});
