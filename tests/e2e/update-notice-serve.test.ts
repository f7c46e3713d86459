import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { serveTarn, type ServedTarn } from './tarn-serve';

// The update notice through `tarn serve`, with the release information served
// from 127.0.0.1.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const RELEASE = {
  version: 'v0.3.0',
  date: '2026-12-01',
  notes: ['A calmer history view', 'Faster diffs'],
  url: 'https://tarn.example/download',
};

let releases: Server;
const requests: { agent: string | undefined }[] = [];
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;

const updateButton = () => page.getByTestId('update-button');
const updateDialog = () => page.getByRole('dialog', { name: 'Tarn v0.3.0 is available' });

beforeAll(async () => {
  releases = createServer((request, response) => {
    requests.push({ agent: request.headers['user-agent'] });
    response.setHeader('content-type', 'application/json');
    response.end(JSON.stringify(RELEASE));
  });
  await new Promise<void>((done) => releases.listen(0, '127.0.0.1', done));
  const { port } = releases.address() as AddressInfo;
  tarn = await serveTarn(undefined, { TARN_UPDATE_URL: `http://127.0.0.1:${port}/latest.json` });
  browser = await launchChromium();
  page = await browser.context.newPage();
  await page.goto(tarn.address);
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  await new Promise((done) => releases?.close(done));
});

describe('the update notice', () => {
  it('announces a newer release in the tab bar and shows it in a dialog', async () => {
    await expect.poll(() => updateButton().isVisible()).toBe(true);
    expect((await updateButton().textContent())?.trim()).toBe('Update v0.3.0');
    expect(await updateButton().getAttribute('title')).toBe('Tarn v0.3.0 is available');
    expect(requests).toEqual([{ agent: 'Tarn/0.2.0' }]);

    await updateButton().click();
    await expect.poll(() => updateDialog().isVisible()).toBe(true);
    const text = ((await updateDialog().textContent()) ?? '').replace(/\s+/g, ' ');
    expect(text).toContain('You have 0.2.0 · released 2026-12-01');
    expect(text).toContain("What's new");
    expect(text).toContain('A calmer history view');
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.screenshot({ path: join(SCREENSHOTS, 'update-dialog.png') });

    await page.getByRole('button', { name: 'Later' }).click();
    await expect.poll(() => updateDialog().count()).toBe(0);
    expect(await updateButton().isVisible()).toBe(true);
  });

  it('hides a skipped version across reloads without asking again, and a manual check shows it again', async () => {
    await updateButton().click();
    await page.getByRole('button', { name: 'Skip this version' }).click();
    await expect.poll(() => updateButton().count()).toBe(0);

    await page.reload();
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await page.getByRole('button', { name: /^Layout/ }).click();
    // Once the running version is known the notice could show; the skip keeps it hidden.
    await expect.poll(() => page.getByText(/^You have Tarn 0\.2\.0\. Tarn looks for a new version/).isVisible()).toBe(true);
    expect(await updateButton().count()).toBe(0);
    // The twelve hours have not passed: the reload asked the site nothing.
    expect(requests).toHaveLength(1);

    await page.getByRole('button', { name: 'Check now' }).click();
    await expect.poll(() => page.getByText('You have Tarn 0.2.0. Tarn v0.3.0 is available.').isVisible()).toBe(true);
    expect(requests).toHaveLength(2);
    await expect.poll(() => updateButton().isVisible()).toBe(true);
  });
});
