// @vitest-environment node
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { bench, describe } from 'vitest';
import { launchChromium } from '../../tests/e2e/chromium';
import { serveTarn, TARN_BINARY } from '../../tests/e2e/tarn-serve';
import { measuredRunsOnly, printRatioAfter, sampledAsync, timedAsync, type Timed } from '../bench/ratio';

/**
 * History in Chromium through `tarn serve` on the benchmark repository:
 * scrolling from top to bottom a screen at a time against the frames of the
 * idle page, and selecting a commit until its diff is painted against the two
 * core reads that needs.
 */
const REPO = process.env.TARN_BENCH_REPO ?? resolve(__dirname, '../../build/bench-repo');
const ready = existsSync(TARN_BINARY) && existsSync(resolve(REPO, '.git'));
const OPTIONS = { time: 0, iterations: 5, warmupTime: 0, warmupIterations: 1 };
// A selection and its two reads take about a tenth of a second each; more samples keep
// their medians from following whichever few happened to share the machine.
const SELECT_OPTIONS = { ...OPTIONS, iterations: 15 };
// Each selection and each pair of reads starts from a settled page, as someone reading
// one commit's diff before choosing the next would: the previous selection's drawing
// (the browser rasterises the new panel after its frame) and its delayed read of the
// people are over by then, and the two medians compare like with like.
const SETTLE_MS = 300;

/** Frame intervals (ms) on the page while `during` runs, or for `ms` of idling. */
async function frames(page: Page, scroll: boolean): Promise<number[]> {
  return page.evaluate(async (doScroll) => {
    const list = document.querySelector<HTMLElement>('[data-testid="commit-list"]')!;
    const gaps: number[] = [];
    let last = performance.now();
    let running = true;
    const tick = (now: number) => {
      gaps.push(now - last);
      last = now;
      if (running) requestAnimationFrame(tick);
    };
    requestAnimationFrame((now) => {
      last = now;
      requestAnimationFrame(tick);
    });
    const nextFrame = () => new Promise((r) => requestAnimationFrame(() => r(null)));
    if (doScroll) {
      list.scrollTop = 0;
      await nextFrame();
      while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
        list.scrollTop += list.clientHeight;
        await nextFrame();
        await nextFrame();
      }
    } else {
      await new Promise((r) => setTimeout(r, 1000));
    }
    running = false;
    return gaps.slice(1);
  }, scroll);
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1] ?? NaN;

describe.skipIf(!ready)('History in Chromium on the benchmark repository', async () => {
  if (!ready) return;
  const tarn = await serveTarn();
  const browser = await launchChromium();
  const page = await browser.context.newPage();
  page.on('dialog', (d) => void d.accept(REPO));
  await page.goto(tarn.address);
  if (process.env.TARN_BENCH_SETTINGS) {
    // For comparing looks: settings to start the page with, as JSON.
    await page.evaluate((s) => localStorage.setItem('tarn.settings', s), process.env.TARN_BENCH_SETTINGS);
    await page.reload();
  }
  await page.getByRole('button', { name: 'Open repository' }).click();
  await page.getByTestId('commit-row').first().waitFor({ timeout: 120_000 });
  // Without a selection, so the list has the whole view.
  await page.getByTestId('commit-list').focus();
  await page.keyboard.press('Escape');

  const invoke = async (cmd: string, args: Record<string, unknown>) => {
    const answer = await fetch(`${tarn.origin}/api/invoke`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tarn-Key': tarn.key },
      body: JSON.stringify({ cmd, args }),
    });
    return ((await answer.json()) as { value: unknown }).value;
  };
  const hashes = await page.getByTestId('commit-row').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-hash')!));
  let turn = 0;
  const next = () => hashes[1 + (turn++ % (hashes.length - 1))];

  let idleMedian = NaN;
  // The slowest frame of each measured pass; the warm-up pass is left out.
  let slowestPerPass: number[] = [];
  const scroll: Timed = timedAsync(async () => {
    idleMedian = median(await frames(page, false));
    const gaps = await frames(page, true);
    slowestPerPass.push(Math.max(...gaps));
    if (process.env.TARN_BENCH_DEBUG) process.stdout.write(`gaps ${gaps.length}: ${[...gaps].sort((a, b) => b - a).slice(0, 6).map((g) => g.toFixed(0)).join(' ')}\n`);
  });

  // Timed in the page, from the click to the frame that shows the diff, so the
  // browser's remote-control round trips are not counted.
  const select = sampledAsync(async () => {
    await page.waitForTimeout(SETTLE_MS);
    const hash = next();
    return page.evaluate(async (h) => {
      const list = document.querySelector<HTMLElement>('[data-testid="commit-list"]')!;
      if (list.scrollTop !== 0) {
        list.scrollTop = 0;
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      }
      const start = performance.now();
      document.querySelector<HTMLElement>(`[data-testid="commit-row"][data-hash="${h}"]`)!.click();
      const shown = () => {
        const details = document.querySelector('[data-testid="commit-details"]');
        return details && document.querySelector(`[data-hash="${h}"][aria-selected="true"]`) && details.querySelector('.diff-viewer td.code');
      };
      // Checked after every animation frame's callbacks; once the diff is in the
      // document, that frame is rendered when a task queued from it runs.
      await new Promise<void>((done) => {
        const check = () => (shown() ? setTimeout(done) : requestAnimationFrame(check));
        requestAnimationFrame(check);
      });
      return performance.now() - start;
    }, hash);
  });
  const reads = sampledAsync(async () => {
    await page.waitForTimeout(SETTLE_MS);
    const hash = next();
    const start = performance.now();
    const files = (await invoke('get_commit_files', { path: REPO, hash })) as { path: string; oldPath: string | null }[];
    if (files[0]) await invoke('get_commit_file_diff', { path: REPO, hash, file: files[0].path, oldPath: files[0].oldPath, ignoreWhitespace: false });
    return performance.now() - start;
  });

  bench('scroll History top to bottom, a screen at a time', scroll.run, {
    ...OPTIONS,
    iterations: 3,
    setup: (_t: unknown, mode?: string) => {
      if (mode === 'run') slowestPerPass = [];
    },
    teardown: (_t: unknown, mode?: string) => {
      if (mode !== 'run') return;
      const slowest = Math.max(...slowestPerPass);
      const goal = 2 * idleMedian + 16;
      process.stdout.write(
        `RATIO slowest scrolling frame / idle median frame: ${(slowest / idleMedian).toFixed(2)} (slowest ${slowest.toFixed(1)} ms of the passes' ${slowestPerPass.map((ms) => ms.toFixed(1)).join(', ')}, idle median ${idleMedian.toFixed(1)} ms; goal ≤ ${goal.toFixed(1)} ms, ${slowest <= goal ? 'within the goal' : 'OVER THE GOAL'})\n`,
      );
    },
  });
  // Both medians leave out their warm-up: the first selection opens the panel,
  // and the first reads may still share the machine with that selection's work.
  bench('select a commit until its diff is painted', select.run, { ...SELECT_OPTIONS, ...measuredRunsOnly(select) });
  bench('get_commit_files + get_commit_file_diff (baseline)', reads.run, {
    ...SELECT_OPTIONS,
    ...measuredRunsOnly(reads),
    ...printRatioAfter('select to diff painted / the two core reads', select, reads, 1.3),
  });
  bench('close', async () => {}, {
    iterations: 1,
    time: 0,
    warmupIterations: 0,
    teardown: async () => {
      await browser.close();
      await tarn.stop();
    },
  });
});
