#!/usr/bin/env node
// Moving through History on the bench repository, in Chromium against `tarn serve`, as a user
// feels it:
//   - Arrow Down after resting on a commit: frames from the key press to the frame that shows the
//     next commit's files and first diff (goal: the first frame);
//   - a click on a commit far from the last one: the page's own time, from the arrival of the last
//     answer the panel waited for to the painted diff (goal: median <= 16 ms), beside the reads;
//   - scrolling the list top to bottom a row page per frame: the slowest frame of each pass and the
//     median frame, over five passes after one warm-up pass (goal: no frame over 3 intervals).
//
//   TARN_BENCH_REPO=build/bench-repo node bench/ui-history-stepping.mjs   (after `make build`)
import { realpathSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium, median, ROOT, serveTarn } from './support/browser-bench.mjs';
import { watchShellInPage } from './support/page-shell.mjs';

const REPO = realpathSync(process.env.TARN_BENCH_REPO ?? join(ROOT, 'build/bench-repo'));
const STEPS = Number(process.env.TARN_BENCH_ROUNDS ?? 9);
const REST_MS = 600;
const PAGE_GOAL_MS = 16;
const PASSES = 5;

// Runs in the page before its own scripts: notes when each commit-details answer arrives.
function instrument() {
  window.__bench = { lastAnswer: 0, reads: [] };
  const watched = new Set(['get_commit_files', 'get_commit_file_diff']);
  window.__shell.watch = (cmd, args, answer) => {
    if (!watched.has(cmd)) return;
    const start = performance.now();
    void answer.then(() => {
      const now = performance.now();
      window.__bench.lastAnswer = now;
      window.__bench.reads.push(now - start);
    });
  };
}

/** In the page: acts, then counts frames until the details show another commit with its files and diff. */
function untilShown(action) {
  return new Promise((done) => {
    const details = () => document.querySelector('[data-testid="commit-details"]');
    const before = details()?.querySelector('h2')?.textContent;
    window.__bench.lastAnswer = 0;
    window.__bench.reads = [];
    const start = performance.now();
    let frames = 0;
    const check = () => {
      frames++;
      const panel = details();
      const shown =
        panel &&
        panel.querySelector('h2')?.textContent !== before &&
        panel.querySelector('[data-testid="commit-file"]') &&
        panel.querySelector('.diff-viewer .count');
      if (!shown) return requestAnimationFrame(check);
      const painted = performance.now();
      const answered = window.__bench.lastAnswer;
      done({
        frames,
        ms: painted - start,
        page: answered > 0 ? painted - answered : null,
        reads: Math.max(0, ...window.__bench.reads),
      });
    };
    if (action === 'down') document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    else document.querySelectorAll('[data-testid="commit-row"]')[action].click();
    requestAnimationFrame(check);
  });
}

/** In the page: scrolls the list from top to bottom by a viewport per frame; yields each frame's length. */
function scrollPass() {
  return new Promise((done) => {
    const list = document.querySelector('[data-testid="commit-list"]');
    list.scrollTop = 0;
    const frames = [];
    let last = performance.now();
    const step = (now) => {
      frames.push(now - last);
      last = now;
      if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) return done(frames);
      list.scrollTop += list.clientHeight;
      requestAnimationFrame(step);
    };
    requestAnimationFrame((now) => {
      last = now;
      list.scrollTop += list.clientHeight;
      requestAnimationFrame(step);
    });
  });
}

const rest = (page) => page.waitForTimeout(REST_MS);

const tarn = await serveTarn(REPO);
const chromium = await launchChromium();
let missed = false;
try {
  const page = await chromium.context.newPage();
  await page.addInitScript(watchShellInPage);
  await page.addInitScript(instrument);
  await page.goto(tarn.address);
  await page.getByTestId('commit-row').nth(2).click();
  await page.getByTestId('commit-details').locator('.diff-viewer .count').first().waitFor({ timeout: 120_000 });

  const stepFrames = [];
  for (let i = 0; i < STEPS; i++) {
    await rest(page);
    stepFrames.push((await page.evaluate(untilShown, 'down')).frames);
  }

  // Clicks alternate between two rows far apart on the screen, each new to the page.
  const clicks = [];
  for (let i = 0; i < STEPS; i++) {
    await page.getByTestId('commit-list').evaluate((list, i) => (list.scrollTop = (i + 1) * 40 * 32), i);
    await rest(page);
    const shown = await page.evaluate(untilShown, i % 2 === 0 ? 14 : 4);
    if (shown.page !== null) clicks.push(shown);
  }

  // Without details, the list scrolls alone.
  await page.keyboard.press('Escape');
  const passes = [];
  for (let pass = -1; pass < PASSES; pass++) {
    const frames = await page.evaluate(scrollPass);
    if (pass >= 0) passes.push(frames);
  }
  const interval = median(passes.flat());
  const slowest = passes.map((frames) => Math.max(...frames));

  const stepMedian = median(stepFrames);
  const pageMedian = median(clicks.map((c) => c.page));
  console.log(`\nHistory on ${REPO} (Chromium against tarn serve):`);
  console.log(`  Arrow Down after a ${REST_MS} ms rest: frames to the next commit shown ${stepFrames.join(' ')} (median ${stepMedian}; goal 1)`);
  console.log(
    `  a click on another commit: page time from the last answer to the painted diff, median ${pageMedian.toFixed(1)} ms (goal <= ${PAGE_GOAL_MS}); ` +
      `reads behind it, median ${median(clicks.map((c) => c.reads)).toFixed(1)} ms; click to painted ${median(clicks.map((c) => c.ms)).toFixed(1)} ms`,
  );
  console.log(
    `  scrolling top to bottom, ${PASSES} passes: median frame ${interval.toFixed(1)} ms, slowest per pass ${slowest.map((s) => s.toFixed(0)).join(' ')} ms (goal: none over ${(3 * interval).toFixed(0)} ms)`,
  );
  if (stepMedian > 1) missed = true;
  if (pageMedian > PAGE_GOAL_MS) missed = true;
  if (slowest.some((s) => s > 3 * interval)) missed = true;
  if (missed) console.log('  ABOVE A GOAL');
} finally {
  await chromium.close();
  await tarn.stop();
}
if (missed) process.exitCode = 1;
