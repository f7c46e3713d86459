import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { serveStatic, type StaticServer } from './static-server';

// Layout that only a real browser measures, against the demonstration: the image comparison's
// toolbar (a changed picture waits in the Changes view) and the tab strip.
const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

let server: StaticServer;
let browser: ChromiumSession;

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  server = await serveStatic();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

describe('the image comparison toolbar', () => {
  it.each([1000, 1360])('keeps every mode on one line in Onion skin at %i pixels', async (width) => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width, height: 860 });
    await page.goto(`${server.origin}/?demo&view=changes`);
    await page.getByText('logo.png').first().click();
    await page.getByRole('button', { name: 'Onion skin' }).click();
    await page.getByRole('slider', { name: 'Blend' }).waitFor();
    const heights: Record<string, number> = {};
    for (const mode of ['Side by side', 'Swipe', 'Onion skin', 'Difference']) {
      heights[mode] = Math.round((await page.getByRole('button', { name: mode }).boundingBox())!.height);
    }
    const single = heights['Swipe'];
    expect(single).toBeLessThan(30);
    expect(heights).toEqual({ 'Side by side': single, Swipe: single, 'Onion skin': single, Difference: single });
    await page.screenshot({ path: resolve(SCREENSHOTS, `image-toolbar-onion-${width}.png`) });
    await page.close();
  });
});

describe('tabs', () => {
  it('take the width their title needs while there is room, and shrink no further than their minimum when full', async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1360, height: 860 });
    await page.goto(`${server.origin}/?demo=2`);
    await page.getByTestId('tab').nth(1).waitFor();
    await page.getByRole('button', { name: 'New tab' }).click();
    await expect.poll(() => page.getByTestId('tab').count()).toBe(3);
    const titles = page.getByTestId('tab').locator('.title');
    const cut = () => titles.evaluateAll((all) => all.filter((t) => t.scrollWidth > t.clientWidth).map((t) => t.textContent));
    await expect.poll(cut).toEqual([]);
    await page.screenshot({ path: resolve(SCREENSHOTS, 'tabs-roomy.png'), clip: { x: 0, y: 0, width: 1360, height: 60 } });

    for (let i = 0; i < 12; i++) await page.getByRole('button', { name: 'New tab' }).click();
    await expect.poll(() => page.getByTestId('tab').count()).toBe(15);
    const widths = await page.getByTestId('tab').evaluateAll((tabs) => tabs.map((t) => t.getBoundingClientRect().width));
    expect(Math.min(...widths)).toBeGreaterThanOrEqual(72);
    expect(Math.max(...widths)).toBeLessThanOrEqual(200);
    await page.close();
  });
});
