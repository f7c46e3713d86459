import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { preview, type PreviewServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEV_PAGES_MODE } from '../../vite.config';
import { launchChromium, type ChromiumSession } from './chromium';

// The development page, built apart from the interface, served with the page's content
// security policy, so that the highlighter is seen working under it.
const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const DEV_PAGES = resolve(__dirname, '../../build/dev-pages');
const UI_DIST = resolve(__dirname, '../../build/ui-dist');

let server: PreviewServer;
let browser: ChromiumSession;
let page: Page;
const problems: string[] = [];
const requested: string[] = [];

beforeAll(async () => {
  server = await preview({
    configFile: resolve(__dirname, '../../vite.config.ts'),
    mode: DEV_PAGES_MODE,
    logLevel: 'silent',
    preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
  });
  browser = await launchChromium({ width: 1280, height: 900 });
  page = await browser.context.newPage();
  page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('request', (r) => requested.push(r.url()));
  const origin = server.resolvedUrls!.local[0];
  await page.goto(new URL('dev/graph-diff.html', origin).href);
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await new Promise<void>((done) => server?.httpServer.close(() => done()));
});

const shot = (testId: string, name: string) =>
  page.getByTestId(testId).screenshot({ path: resolve(SCREENSHOTS, `${name}.png`) });

async function chooseImageMode(label: string) {
  await page.getByTestId('image-landscape').getByRole('button', { name: label, exact: true }).click();
}

describe('graph and diff development page', () => {
  it('draws the graph of a branchy history', async () => {
    const cells = page.getByTestId('graph').locator('svg.graph-cell');
    await expect.poll(() => cells.count()).toBe(40);
    expect(await page.getByTestId('graph').locator('circle.halo').count()).toBe(1);
    await shot('graph', 'graph-branchy-history');
  });

  it('highlights both diff modes with word marks, under the page policy', async () => {
    const keyword = page.getByTestId('diff-unified').locator('.code span', { hasText: /^const$/ }).first();
    await expect.poll(() => keyword.evaluate((e) => getComputedStyle(e).color)).not.toBe('rgb(223, 220, 231)');
    expect(await page.getByTestId('diff-unified').locator('.hl').count()).toBeGreaterThan(0);
    expect(await page.getByTestId('diff-split').locator('td.code.empty').count()).toBeGreaterThan(0);
    await shot('diff-unified', 'diff-unified');
    await shot('diff-split', 'diff-split');
  });

  it('shows each image mode', async () => {
    const section = page.getByTestId('image-landscape');
    await expect.poll(() => section.getByRole('button', { name: 'Swipe' }).count()).toBe(1);
    await shot('image-landscape', 'image-side-by-side');

    await chooseImageMode('Swipe');
    const frame = section.locator('.frame');
    const box = (await frame.boundingBox())!;
    await page.mouse.move(box.x + box.width * 0.3, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.25, box.y + box.height / 2);
    await page.mouse.up();
    const left = await section.locator('.divider').evaluate((e) => parseFloat((e as HTMLElement).style.left));
    expect(left).toBeCloseTo(25, 0);
    await shot('image-landscape', 'image-swipe');

    await chooseImageMode('Onion skin');
    await section.getByRole('slider', { name: 'Blend' }).fill('30');
    await shot('image-landscape', 'image-onion-skin');

    await chooseImageMode('Difference');
    await shot('image-landscape', 'image-difference');

    await expect.poll(() => page.getByTestId('image-icon').locator('.panel img').count()).toBe(2);
    await shot('image-icon', 'image-icon-pixelated');
    await shot('image-single', 'image-deleted-and-new');
  });

  it('loaded only its own assets, and of the grammars only the one it used', () => {
    const origin = new URL(server.resolvedUrls!.local[0]).origin;
    expect(requested.filter((url) => !url.startsWith(origin) && !url.startsWith('data:') && !url.startsWith('blob:'))).toEqual([]);
    // Beyond the page's own chunks (those its HTML lists), only the highlighter, the one grammar
    // and the bundler's few lines of runtime they share.
    const own = new Set(
      [...readFileSync(resolve(DEV_PAGES, 'dev/graph-diff.html'), 'utf8').matchAll(/assets\/([^"]+\.js)/g)].map((m) => m[1]),
    );
    const loaded = requested.filter((url) => url.endsWith('.js')).map((url) => url.split('/').pop()!);
    const others = new Set(loaded.filter((file) => !own.has(file)).map((file) => file.replace(/-[\w-]{8}\.js$/, '')));
    expect([...others].sort()).toEqual(['core', 'dist', 'rolldown-runtime', 'typescript']);
  });

  it('is left out of the build the program embeds', () => {
    const pages = (readdirSync(UI_DIST, { recursive: true }) as string[]).filter((file) => file.endsWith('.html'));
    expect(pages).toEqual(['index.html']);
  });

  it('raised no errors in the console', () => {
    expect(problems).toEqual([]);
  });
});
