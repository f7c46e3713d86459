import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { animationsEnded, launchChromium, type ChromiumSession } from './chromium';
import { serveStatic, type StaticServer } from './static-server';

// History, the ref sections, the switcher, the dialogs and drag to merge
// against the demonstration backend, with the screenshots they are judged by.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;
let problems: string[];

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  server = await serveStatic();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

afterEach(async () => {
  expect(problems).toEqual([]);
  await page.evaluate(() => localStorage.clear());
  await page.close();
});

async function openDemo(width = 1360, settings?: Record<string, unknown>): Promise<void> {
  page = await browser.context.newPage();
  problems = [];
  page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.setViewportSize({ width, height: 860 });
  if (settings) {
    await page.goto(`${server.origin}/`);
    await page.evaluate((s) => localStorage.setItem('tarn.settings', JSON.stringify(s)), settings);
  }
  await page.goto(`${server.origin}/?demo`);
  await page.getByTestId('commit-row').first().waitFor();
}

const shot = (name: string) => page.screenshot({ path: resolve(SCREENSHOTS, name) });
const rows = () => page.getByTestId('commit-row');

describe('history', () => {
  it('shows the list with the newest commit selected and its details, at 1360 px', async () => {
    await openDemo();
    await expect.poll(() => page.getByTestId('commit-file').count()).toBeGreaterThan(0);
    await page.locator('.diff-viewer, [data-testid="diff-viewer"], table').first().waitFor({ timeout: 5000 }).catch(() => undefined);
    await shot('history-1360.png');
    expect(await rows().first().getAttribute('aria-selected')).toBe('true');
  });

  it('narrows the columns at 900 px and drops them, hash first, when the list gets narrower', async () => {
    const header = () =>
      page.locator('.history .header .cell').evaluateAll((cells) =>
        cells
          .map((c) => [c.firstChild?.textContent?.trim() ?? '', Math.round(c.getBoundingClientRect().width)] as const)
          .filter(([label]) => label !== ''),
      );
    await openDemo(900);
    await page.keyboard.press('Escape');
    await shot('history-900.png');
    // Below 1000 pixels of list the fixed columns take their narrow widths; all still fit.
    expect((await header()).slice(1)).toEqual([
      ['Author', 150],
      ['Date', 104],
      ['Commit', 76],
    ]);
    await page.setViewportSize({ width: 640, height: 860 });
    await expect.poll(async () => (await header()).map(([label]) => label)).toEqual(['Description', 'Author']);
  });

  it('moves the selection with the arrow keys and opens the switch menu on a double-click', async () => {
    await openDemo();
    await rows().nth(1).click();
    await page.keyboard.press('ArrowDown');
    expect(await rows().nth(2).getAttribute('aria-selected')).toBe('true');
    // Two clicks in quick succession; sent as one gesture so a busy page (the
    // details panel highlighting its diff) cannot spread them past the interval.
    await rows().nth(2).dblclick();
    await page.getByRole('menu').first().waitFor();
    await expect.poll(() => page.getByText('Check out this commit').count()).toBeGreaterThan(0);
    await page.keyboard.press('Escape');
  });

  it('puts the details on the right when the setting says so', async () => {
    await openDemo(1360, { detailsPosition: 'right' });
    await page.getByTestId('commit-file').first().waitFor();
    await shot('history-details-right.png');
    const list = await page.getByTestId('commit-list').boundingBox();
    const details = await page.getByTestId('commit-details').boundingBox();
    expect(details!.x).toBeGreaterThan(list!.x + list!.width - 10);
  });
});

describe('branches', () => {
  it('opens the switcher and offers to create a new name', async () => {
    await openDemo();
    await page.getByTestId('toolbar-branch').click();
    const switcher = page.getByTestId('branch-switcher');
    await switcher.waitFor();
    await shot('switcher.png');
    await page.keyboard.type('brand-new');
    await expect.poll(() => switcher.getByText('Create and switch to').count()).toBe(1);
    await page.keyboard.press('Escape');
    expect(await switcher.count()).toBe(0);
    // Ctrl+B toggles it: open, then closed again from its own input.
    await page.keyboard.press('Control+B');
    await switcher.waitFor();
    await page.keyboard.press('Control+B');
    expect(await switcher.count()).toBe(0);
  });

  it('shows a name error in the new-branch dialog', async () => {
    await openDemo();
    await page.getByRole('button', { name: 'New branch…' }).first().click();
    await page.getByLabel('Branch name').fill('my branch');
    await expect.poll(() => page.getByText("Spaces aren't allowed — try a dash instead.").count()).toBe(1);
    await animationsEnded(page);
    await shot('dialog-name-error.png');
    await page.keyboard.press('Escape');
  });

  it('drags one branch onto another with a chip, and offers merge and rebase', async () => {
    await openDemo();
    const local = page.getByTestId('sidebar-branches').getByTestId('ref-row');
    const names = await local.evaluateAll((els) => els.map((e) => e.getAttribute('data-ref')));
    const source = local.filter({ hasNot: page.locator('.dot') }).first();
    const sourceName = await source.getAttribute('data-ref');
    const target = local.locator('xpath=.').filter({ has: page.locator('.dot') }).first();
    expect(names.length).toBeGreaterThan(1);
    const from = (await source.boundingBox())!;
    const to = (await target.boundingBox())!;
    await page.mouse.move(from.x + 30, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + 34, from.y + from.height / 2 + 2);
    await page.mouse.move(to.x + 40, to.y + to.height / 2, { steps: 6 });
    const chip = page.getByTestId('drag-chip');
    await chip.waitFor();
    expect(await chip.textContent()).toContain('into');
    await shot('drag-chip.png');
    // The toolbar's branch button is the current branch as a target too.
    const button = (await page.getByTestId('toolbar-branch').boundingBox())!;
    await page.mouse.move(button.x + button.width / 2, button.y + button.height / 2, { steps: 4 });
    await expect.poll(() => page.getByTestId('toolbar-branch').evaluate((e) => e.classList.contains('dropping'))).toBe(true);
    await shot('drag-onto-toolbar.png');
    await page.mouse.up();
    await expect.poll(() => page.getByText(`Merge ${sourceName} into`).count()).toBe(1);
    await expect.poll(() => page.getByText(`Rebase ${sourceName} onto`).count()).toBe(1);
    await page.keyboard.press('Escape');
  });
});
