import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { animationsEnded, launchChromium, type ChromiumSession } from './chromium';
import { serveStatic, type StaticServer } from './static-server';

// The frame against the demonstration backend, which answers whenever the
// page is opened without a `#key=` fragment.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;
let problems: string[];
let ownBrowser: ChromiumSession | null = null;

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  server = await serveStatic();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

async function openPage(query = '', viewport = { width: 1360, height: 860 }): Promise<Page> {
  page = await browser.context.newPage();
  problems = [];
  page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.setViewportSize(viewport);
  await page.goto(`${server.origin}/${query}`);
  return page;
}

afterEach(async () => {
  // Every test leaves a clean console behind, and its own storage.
  expect(problems).toEqual([]);
  await page.evaluate(() => localStorage.clear());
  await page.close();
  await ownBrowser?.close();
  ownBrowser = null;
});

const shot = (name: string) => page.screenshot({ path: resolve(SCREENSHOTS, name) });

async function openDemo(query = '?demo'): Promise<void> {
  await openPage(query);
  await expect.poll(() => page.getByTestId('tab').first().getAttribute('title')).toBe('/home/demo/projects/orbit');
  await page.getByTestId('toolbar-branch').waitFor();
}

describe('welcome screen', () => {
  it('greets with the title, the actions, the version and the preview note', async () => {
    await openPage();
    const welcome = page.getByTestId('welcome');
    await expect.poll(() => page.getByTestId('app-version').textContent()).toBe('0.2.0');
    const text = await welcome.textContent();
    expect(text).toContain('A calm, beautiful home for your repositories.');
    expect(text).toContain('Browser preview — showing a demo repository');
    expect(text).toContain('or press Ctrl O');
    for (const name of ['Open repository', 'Clone', 'New']) {
      expect(await welcome.getByRole('button', { name, exact: true }).isVisible()).toBe(true);
    }
    expect(await page.getByTestId('tab').textContent()).toContain('New tab');
    await animationsEnded(page);
    await shot('welcome.png');
  });

  it('opens the demo repository from "Open repository" and lists it among the recents afterwards', async () => {
    await openPage();
    await page.getByRole('button', { name: 'Open repository' }).click();
    await expect.poll(() => page.getByTestId('toolbar-branch').textContent()).toContain('main');
    expect(await page.getByTestId('tab').textContent()).toContain('orbit');
    await expect.poll(() => page.getByTestId('badge-push').textContent()).toBe('1');
    await expect.poll(() => page.getByTestId('commit-row').count()).toBeGreaterThan(0);
    await page.getByRole('button', { name: 'New tab' }).click();
    await expect.poll(() => page.getByTestId('recent').count()).toBe(1);
    expect(await page.getByTestId('recent').textContent()).toContain('/home/demo/projects/orbit');
  });
});

describe('repository tab', () => {
  it.each([
    [1099, 'sidebar-rail', 'sidebar-full'],
    [1100, 'sidebar-full', 'sidebar-rail'],
  ])('at %i pixels shows the %s and not the %s', async (width, shown, hidden) => {
    await openPage('?demo', { width, height: 800 });
    await page.getByTestId(shown).waitFor();
    expect(await page.getByTestId(hidden).count()).toBe(0);
    const narrow = width < 1100;
    expect(await page.getByRole('button', { name: 'Search', exact: true }).count()).toBe(narrow ? 1 : 0);
    expect(await page.getByTestId('toolbar-search').count()).toBe(narrow ? 0 : 1);
    expect((await page.getByTestId('toolbar-fetch').textContent())?.includes('Fetch')).toBe(!narrow);
    if (narrow) {
      expect(await page.getByRole('button', { name: 'Search', exact: true }).getAttribute('title')).toBe('Search (Ctrl+K)');
      await shot('rail-sidebar.png');
    } else {
      await shot('repository-tab.png');
    }
  });

  it('runs fetch, pull and push from the toolbar with their count badges', async () => {
    await openDemo();
    await page.getByTestId('toolbar-fetch').click();
    await expect.poll(() => page.getByTestId('badge-pull').textContent()).toBe('2');
    expect(await page.getByTestId('toast').first().textContent()).toContain('Fetched');
    await page.getByTestId('toolbar-pull').click();
    await expect.poll(() => page.getByTestId('badge-pull').count()).toBe(0);
    expect(await page.getByTestId('badge-push').textContent()).toBe('2');
    await page.getByTestId('toolbar-push').click();
    await expect.poll(() => page.getByTestId('badge-push').count()).toBe(0);
  });

  it('switches the sidebar to icons and back', async () => {
    await openDemo();
    const filter = page.getByPlaceholder('Filter branches & tags');
    await filter.fill('main');
    await page.getByRole('button', { name: 'Icons only' }).click();
    await page.getByTestId('sidebar-rail').waitFor();
    // The rail's branch button toggles the switcher (which may cover it, hence no pointer for the second press).
    const railSwitch = page.getByTestId('sidebar-rail').getByRole('button', { name: 'Switch branch' });
    await railSwitch.click();
    await page.getByTestId('branch-switcher').waitFor();
    await railSwitch.dispatchEvent('click');
    await page.getByTestId('branch-switcher').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Show full sidebar' }).click();
    await page.getByTestId('sidebar-full').waitFor();
    // The full sidebar is built anew: its filter starts empty.
    expect(await filter.inputValue()).toBe('');
  });

  it('resizes the sidebar with the arrow keys and a double press resets it', async () => {
    await openDemo();
    const handle = page.getByRole('separator', { name: 'Resize sidebar' });
    const width = () => page.getByTestId('sidebar-full').evaluate((e) => e.getBoundingClientRect().width);
    expect(await width()).toBe(248);
    await handle.focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    expect(await width()).toBe(248 + 16 + 48);
    await handle.dblclick();
    expect(await width()).toBe(248);
  });
});

describe('menus and dialogs', () => {
  it('opens a context menu near the bottom right corner upwards and to the left', async () => {
    await openDemo();
    const [width, height] = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
    const viewport = { width, height };
    // A right-click on the tab, as if the pointer stood in the corner.
    await page.getByTestId('tab').first().evaluate((tab, [x, y]) => {
      tab.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 2 }));
    }, [viewport.width - 4, viewport.height - 4]);
    const menu = page.getByTestId('context-menu');
    await menu.waitFor();
    // Its laid-out box, without the short slide it opens with.
    const box = await menu.evaluate((m: HTMLElement) => ({ x: m.offsetLeft, y: m.offsetTop, width: m.offsetWidth, height: m.offsetHeight }));
    expect(Math.round(box.x + box.width)).toBe(viewport.width - 8);
    expect(Math.round(box.y + box.height)).toBe(viewport.height - 8);
    expect(box.height).toBeGreaterThan(20);
    await page.keyboard.press('Escape');
    expect(await menu.count()).toBe(0);
  });

  it('shows the "New" menu and a form dialog that checks its fields', async () => {
    await openDemo();
    await page.getByTestId('toolbar-new').click();
    const menu = page.getByTestId('context-menu');
    const labels = await menu.getByRole('menuitem').allTextContents();
    expect(labels.map((l) => l.trim())).toEqual([
      'Branch… Ctrl+Shift+B',
      'Tag…',
      'File…',
      'Folder…',
      'Stash changes…',
      'Apply latest stash',
      'Clone repository…',
      'New repository…',
      'Open repository…',
    ]);
    await menu.getByRole('menuitem', { name: 'Branch…' }).click();
    const dialog = page.getByTestId('form-dialog');
    await dialog.getByRole('button', { name: 'Create branch' }).click();
    expect(await dialog.getByRole('alert').textContent()).toBe('Branch name is required.');
    expect(await dialog.getByRole('button', { name: 'Create branch' }).isDisabled()).toBe(true);
    await dialog.getByLabel('Branch name').fill('feature/comets');
    await shot('form-dialog.png');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByTestId('toolbar-branch').textContent()).toContain('feature/comets');
    expect(await page.getByTestId('toast').first().textContent()).toContain('Switched to new branch feature/comets');
  });
});

describe('toasts', () => {
  it('leave after 3.5 seconds, and errors after 7', async () => {
    // The clock is faked for a whole browser context, so this test has a browser of its own.
    ownBrowser = await launchChromium();
    page = await ownBrowser.context.newPage();
    problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    await page.clock.install();
    await page.goto(`${server.origin}/?demo`);
    await page.getByTestId('toolbar-branch').waitFor();
    const applyStash = async () => {
      await page.getByTestId('toolbar-new').click();
      await page.getByRole('menuitem', { name: 'Apply latest stash' }).click();
    };
    const toast = (title: string) => page.getByTestId('toast').filter({ hasText: title });

    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await applyStash();
    await page.clock.runFor(100);
    await toast('Stash applied').waitFor();
    await shot('toast.png');
    await page.clock.runFor(3480);
    expect(await toast('Stash applied').count()).toBe(1);
    await page.clock.runFor(20);
    expect(await toast('Stash applied').count()).toBe(0);

    await page.clock.runFor(1000);
    await applyStash();
    await page.clock.runFor(100);
    await toast("Couldn't apply the stash").waitFor();
    expect(await toast("Couldn't apply the stash").textContent()).toContain('No stash entries found.');
    await page.clock.runFor(6980);
    expect(await toast("Couldn't apply the stash").count()).toBe(1);
    await page.clock.runFor(20);
    expect(await toast("Couldn't apply the stash").count()).toBe(0);
  });
});

describe('operation banner', () => {
  it('shows a merge with conflicts, asks before Abort and aborts', async () => {
    await openDemo('?conflict');
    const banner = page.getByTestId('operation-banner');
    await expect
      .poll(() => banner.textContent())
      .toContain('Merge in progress · 3 conflicted files. Resolve them in Changes, then continue.');
    expect(await banner.getByRole('button', { name: 'Continue' }).isDisabled()).toBe(true);
    expect(await banner.getByRole('button', { name: 'Resolve conflicts' }).count()).toBe(0);
    await page.getByRole('button', { name: 'History', exact: true }).click();
    expect(await banner.getByRole('button', { name: 'Resolve conflicts' }).count()).toBe(1);
    await shot('operation-banner.png');

    const questions: string[] = [];
    page.on('dialog', (d) => {
      questions.push(d.message());
      void d.accept();
    });
    await banner.getByRole('button', { name: 'Abort' }).click();
    await expect.poll(() => banner.count()).toBe(0);
    expect(questions).toEqual(['Abort the merge? Your branch goes back to how it was before it started.']);
    expect(await page.getByTestId('toast').first().textContent()).toContain('Merge aborted');
  });
});
