// What the interface's benchmarks share: `tarn serve` started on a free port with its address
// read back, Chromium started the way the end-to-end tests start it, a CPU profile of a page,
// and the small helpers they all use.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

export const ROOT = resolve(import.meta.dirname, '../..');
export const TARN = process.env.TARN_BINARY ?? join(ROOT, 'build/cmake/tarn');
// Debian's Chromium; the benchmarks never download a browser of their own.
export const CHROMIUM = process.env.TARN_CHROMIUM ?? '/usr/bin/chromium';
export const VIEWPORT = { width: 1360, height: 860 };

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

/** Resolves with the first value `probe` gives other than undefined, asking every 100 ms. */
export async function waitFor(what, probe, timeoutMs = 60_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what}`);
    await sleep(100);
  }
}

/**
 * Starts `tarn serve` on a free loopback port, opening `folder` when one is given, and resolves
 * once it printed its address (which carries the launch key in its fragment).
 */
export async function serveTarn(folder) {
  const args = ['serve', '--port', '0', ...(folder ? [folder] : [])];
  const child = spawn(TARN, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((done, fail) => {
    child.once('exit', (code) => fail(new Error(`tarn serve exited with ${code}`)));
    createInterface({ input: child.stdout }).once('line', done);
  });
  const url = new URL(address);
  return {
    address,
    origin: url.origin,
    key: decodeURIComponent(url.hash.slice('#key='.length)),
    stop: () =>
      new Promise((done) => {
        if (child.exitCode !== null) return done();
        child.once('exit', done);
        child.kill('SIGTERM');
      }),
  };
}

/** Chromium with one context on a fresh profile, which is removed again on close. */
export async function launchChromium() {
  const profile = mkdtempSync(join(tmpdir(), 'tarn-bench-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: VIEWPORT,
    args: CHROMIUM_ARGS,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * Chromium without a profile on disk, for contexts of their own: each `browser.newContext()`
 * starts with empty caches and storage.
 */
export function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}

/**
 * Starts sampling the page's CPU profile every `intervalUs` microseconds; `stop()` writes it to
 * `file`, for a look in a browser's developer tools.
 */
export async function startProfile(page, file, intervalUs) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: intervalUs });
  await cdp.send('Profiler.start');
  return {
    async stop() {
      const { profile } = await cdp.send('Profiler.stop');
      writeFileSync(file, JSON.stringify(profile));
      await cdp.detach();
    },
  };
}
