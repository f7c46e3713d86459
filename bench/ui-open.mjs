#!/usr/bin/env node
// Opening the bench repository in the interface.
//
// In Chromium against `tarn serve`: the time from the `open` call to the first frame painted
// after the tab's reads landed, as a ratio to the four reads alone (log of 2000, branches,
// status, repository operation, at once) timed in the same page and run. Medians, the two
// measured in turns.
//
//   TARN_BENCH_REPO=build/bench-repo node bench/ui-open.mjs
import { realpathSync } from 'node:fs';
import { basename, join } from 'node:path';
import { launchChromium, median, ROOT, serveTarn, startProfile, waitFor } from './support/browser-bench.mjs';
import { watchShellInPage } from './support/page-shell.mjs';

const REPO = realpathSync(process.env.TARN_BENCH_REPO ?? join(ROOT, 'build/bench-repo'));
const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 9);
const LIMIT = 1.3;

// ---- Chromium against tarn serve ---------------------------------------------------------

// Runs in the page before its own scripts. The shell the page installs is wrapped: the folder
// picker answers the bench repository at once and marks the start of the `open` call it leads
// to, and `open_repo` and the reads sent with it are watched, so that the first frame after the
// last of them landed can be marked.
function instrument(repo) {
  const READS = new Set(['get_log', 'get_branches', 'get_status', 'repo_operation']);
  let current = null;
  const bench = {
    opened: null,
    nextOpen() {
      this.opened = new Promise((done) => (current = { start: 0, reads: [], done }));
    },
    async readsAlone() {
      const path = repo;
      const real = window.__shell.real;
      const start = performance.now();
      await Promise.all([
        real.invoke('get_log', { path, limit: 2000 }),
        real.invoke('get_branches', { path }),
        real.invoke('get_status', { path }),
        real.invoke('repo_operation', { path }).catch(() => null),
      ]);
      return performance.now() - start;
    },
  };
  window.__bench = bench;
  window.__shell.watch = (cmd, args, answer) => {
    const run = current;
    if (!run || !run.start) return;
    if (cmd === 'open_repo') {
      run.opened = answer.catch(() => null).then(() => (run.openRepo = performance.now() - run.start));
    } else if (READS.has(cmd) && run.reads.length < READS.size) {
      if (run.reads.length === 0) run.readsStart = performance.now();
      run.reads.push(answer.catch(() => null));
    }
    // The page sends the reads with `open_repo`, before its answer: the first frame it can
    // show needs all five.
    if (run.opened && run.reads.length === READS.size) {
      current = null;
      // Settled after the page's own continuation (which stores the answers and lets the
      // interface render) was queued; the frame after that is the tab's first.
      void Promise.all(run.reads).then(() => {
        const landed = performance.now();
        void run.opened.then(() =>
          requestAnimationFrame(() =>
            setTimeout(() => {
              const now = performance.now();
              run.done({
                total: now - run.start,
                openRepo: run.openRepo,
                reads: landed - run.readsStart,
                afterReads: now - landed,
              });
            }, 0),
          ),
        );
      });
    }
  };
  window.__shell.replace.pickFolder = async () => {
    if (current) current.start = performance.now();
    return repo;
  };
}

// TARN_BENCH_PROFILE=file.cpuprofile keeps the page's CPU profile of the last open, for a look
// in a browser's developer tools.
const PROFILE = process.env.TARN_BENCH_PROFILE;

async function measureOpen() {
  const tarn = await serveTarn();
  const chromium = await launchChromium();
  try {
    const page = await chromium.context.newPage();
    await page.addInitScript(watchShellInPage);
    await page.addInitScript(instrument, REPO);
    await page.goto(tarn.address);
    const opens = [];
    const reads = [];
    // One round unmeasured: Git's and the file system's caches, and the page's code, warm up.
    for (let round = -1; round < ROUNDS; round++) {
      const alone = await page.evaluate(() => window.__bench.readsAlone());
      await page.evaluate(() => window.__bench.nextOpen());
      const profiling = PROFILE && round === ROUNDS - 1 ? await startProfile(page, PROFILE, 200) : null;
      await page.getByRole('button', { name: 'Open repository' }).first().click();
      const opened = await page.evaluate(() => window.__bench.opened);
      if (profiling) await profiling.stop();
      const tab = page.getByTestId('tab').filter({ hasText: basename(REPO) });
      // A tab with changes shows its count where the close button appears on hover.
      await tab.hover();
      await tab.getByRole('button', { name: 'Close tab' }).click();
      await waitFor('the welcome screen', async () =>
        (await page.getByRole('button', { name: 'Open repository' }).count()) > 0 ? true : undefined,
      );
      if (round >= 0) {
        reads.push(alone);
        opens.push(opened);
      }
    }
    const part = (name) => median(opens.map((o) => o[name]));
    return {
      open: part('total'),
      reads: median(reads),
      parts: { openRepo: part('openRepo'), reads: part('reads'), afterReads: part('afterReads') },
    };
  } finally {
    await chromium.close();
    await tarn.stop();
  }
}

// ---- Report ------------------------------------------------------------------------------

const ms = (x) => `${x.toFixed(1)} ms`;

const timing = await measureOpen();
const ratio = timing.open / timing.reads;
console.log(`\nOpening ${REPO} in Chromium against tarn serve (medians of ${ROUNDS}):`);
console.log(`  open call to first painted frame  ${ms(timing.open)}`);
console.log(`  the four reads alone (baseline)   ${ms(timing.reads)}`);
console.log(`  within the open: open_repo ${ms(timing.parts.openRepo)}, its four reads ${ms(timing.parts.reads)}, ` +
  `reads landed to painted frame ${ms(timing.parts.afterReads)}`);
console.log(`  ratio ${ratio.toFixed(2)} (goal <= ${LIMIT})${ratio <= LIMIT ? '' : '  ABOVE THE GOAL'}`);
