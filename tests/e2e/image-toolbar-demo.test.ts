import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { serveStatic, type StaticServer } from './static-server';

// The image comparison's toolbar in the demonstration's Changes view, where a changed picture
// waits in the list.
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
