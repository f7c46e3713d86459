#!/usr/bin/env node
// Long diffs in the diff viewer, in Chromium on the built development page (build/dev-pages).
//
// For a file of 10,000 and of 100,000 lines rewritten whole (every line deleted and added
// back changed), in the unified and the side by side table: the time from the diff text
// reaching the viewer to its first screen painted, as a ratio to the same for a file of
// 100 lines, measured in turns in the same page (medians); then, scrolling from top to
// bottom in 300 frames, the longest frame and the most table rows in the page at once.
//
//   node bench/ui-big-diff.mjs        (after `make build`)
import { resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { preview } from 'vite';

const ROOT = resolve(import.meta.dirname, '..');
const CHROMIUM = process.env.TARN_CHROMIUM ?? '/usr/bin/chromium';
const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 9);
const RATIO_LIMIT = 1.5;
const FRAME_LIMIT_MS = 50;
const SIZES = [10_000, 100_000];
const BASELINE = 100;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const server = await preview({
  configFile: resolve(ROOT, 'vite.config.ts'),
  // The development pages' own build (DEV_PAGES_MODE in vite.config.ts).
  mode: 'dev-pages',
  logLevel: 'silent',
  preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
});
const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--js-flags=--expose-gc'] });
try {
  const page = await browser.newPage({ viewport: { width: 1360, height: 860 } });
  await page.goto(new URL('dev/big-diff.html', server.resolvedUrls.local[0]).href);
  await page.waitForFunction(() => 'bigDiff' in window);

  const show = (lines, mode) =>
    page.evaluate(async ([lines, mode]) => {
      const text = window.bigDiff.text(lines);
      return window.bigDiff.show(text, mode, lines);
    }, [lines, mode]);

  let failed = false;
  for (const mode of ['unified', 'split']) {
    const times = new Map([BASELINE, ...SIZES].map((n) => [n, []]));
    const reading = new Map(SIZES.map((n) => [n, 0]));
    for (let round = 0; round < ROUNDS; round++) {
      for (const n of [BASELINE, ...SIZES]) {
        const { firstScreen, longestFrame } = await show(n, mode);
        times.get(n).push(firstScreen);
        if (reading.has(n)) reading.set(n, Math.max(reading.get(n), longestFrame));
      }
    }
    const base = median(times.get(BASELINE));
    console.log(`diff viewer, ${mode}: ${BASELINE} lines ${base.toFixed(1)} ms to the first screen (median of ${ROUNDS})`);
    for (const n of SIZES) {
      const ms = median(times.get(n));
      const ratio = ms / base;
      await show(n, mode);
      const scroll = await page.evaluate(() => window.bigDiff.scrollThrough(300));
      const ok = ratio <= RATIO_LIMIT && scroll.longestFrame <= FRAME_LIMIT_MS && reading.get(n) <= FRAME_LIMIT_MS;
      failed ||= !ok;
      console.log(
        `  ${n.toLocaleString('en')} lines: ${ms.toFixed(1)} ms, ratio ${ratio.toFixed(2)} (limit ${RATIO_LIMIT}); ` +
          `longest frame while the rest is read ${reading.get(n).toFixed(1)} ms; ` +
          `scrolling: longest frame ${scroll.longestFrame.toFixed(1)} ms (limit ${FRAME_LIMIT_MS}), ` +
          `at most ${scroll.mostRows} rows in the page ${ok ? '' : ' ABOVE THE TARGET'}`,
      );
    }
  }
  if (failed) process.exitCode = 1;
} finally {
  await browser.close();
  await new Promise((done) => server.httpServer.close(done));
}
