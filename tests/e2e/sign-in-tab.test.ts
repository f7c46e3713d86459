import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
// For the type of `window.__TARN_SHELL__` in the functions run in the page.
import type {} from '../../ui/shell/shell-bridge';
import { launchChromium, type ChromiumSession } from './chromium';
import { serveTarn, type ServedTarn } from './tarn-serve';

// In the browser face the server has no window to show: `open_auth_window` checks the address
// in the core and the page opens it in a new tab, which gets no handle on the page.

const site: Server = createServer((req, res) => {
  res.setHeader('Content-Type', 'text/html; charset=utf-8');
  res.end(`<!doctype html><title>Outside ${req.url}</title><p>Outside page</p>`);
});
let origin: string;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;

beforeAll(async () => {
  await new Promise<void>((done) => site.listen(0, '127.0.0.1', done));
  origin = `http://127.0.0.1:${(site.address() as AddressInfo).port}`;
  tarn = await serveTarn();
  browser = await launchChromium();
  page = await browser.context.newPage();
  await page.goto(tarn.address);
  await page.waitForFunction(() => window.__TARN_SHELL__ !== undefined);
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  await new Promise((done) => site.close(done));
});

function openAuthWindow(url: string) {
  return page.evaluate(
    (u) =>
      window.__TARN_SHELL__!.invoke('open_auth_window', { url: u, title: 'Sign in' }).then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, error }),
      ),
    url,
  );
}

describe('the sign-in page in the browser face', () => {
  it('opens in a new tab without an opener', async () => {
    const tab = browser.context.waitForEvent('page');
    expect(await openAuthWindow(`${origin}/login`)).toEqual({ ok: true, value: null });
    const opened = await tab;
    await opened.waitForLoadState();
    expect(opened.url()).toBe(`${origin}/login`);
    expect(await opened.evaluate(() => window.opener)).toBeNull();
    await opened.close();
  });

  it('opens nothing for an address the core refuses', async () => {
    const before = browser.context.pages().length;
    expect(await openAuthWindow('javascript:alert(1)')).toEqual({ ok: false, error: "That doesn't look like a web link." });
    expect(browser.context.pages().length).toBe(before);
  });
});
