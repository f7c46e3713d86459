#!/usr/bin/env node
// The Changes view over a working tree with 5,000 changed files, in Chromium against `tarn serve`.
//
// 1. A refresh (the one the window's focus starts) until the first frame painted after its reads
//    landed, with the lists showing every file, as a ratio to the `get_status` call alone timed in
//    the same page and run. Medians, the two measured in turns.
// 2. "Stage all changes", "Unstage all" and a commit of everything (all-mode): each stays one
//    command whatever the number of files (stage_files, unstage_files, then stage_files and
//    commit), checked by counting the page's calls; their times to the repainted view are printed.
//
// The benchmark works on a copy of the repository, which the commit changes.
//
//   TARN_BENCH_CHANGES_REPO=build/bench-changes-repo node bench/ui-changes.mjs
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, median, ROOT, serveTarn, startProfile } from './support/browser-bench.mjs';
import { watchShellInPage } from './support/page-shell.mjs';

const SOURCE = realpathSync(process.env.TARN_BENCH_CHANGES_REPO ?? join(ROOT, 'build/bench-changes-repo'));
const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 15);
const FILES = 5000;
const LIMIT = 1.3;

// Runs in the page before its own scripts: during a measured refresh, watches the page's four
// reads so that the first frame after the last of them landed can be marked.
function instrument(repo) {
  const READS = new Set(['get_log', 'get_branches', 'get_status', 'repo_operation']);
  let current = null;
  const bench = {
    statusAlone() {
      const start = performance.now();
      return window.__shell.real.invoke('get_status', { path: repo }).then((status) => ({ ms: performance.now() - start, count: status.length }));
    },
    refresh() {
      const run = new Promise((done) => (current = { start: performance.now(), reads: [], done }));
      window.dispatchEvent(new Event('focus'));
      return run;
    },
    /**
     * Clicks a button and resolves with the time until a painted frame shows `count` in the
     * header of `section`, no element matching `absent`, and one matching `present`.
     */
    pressUntil({ button, section, count, absent, present }) {
      const shows = () =>
        (!section || document.querySelector(`[data-testid="section-${section}"] [data-testid="section-count"]`)?.textContent === count) &&
        (!absent || document.querySelector(absent) === null) &&
        (!present || document.querySelector(present) !== null);
      const start = performance.now();
      document.querySelector(button).click();
      return new Promise((done) => {
        const check = () => (shows() ? done(performance.now() - start) : requestAnimationFrame(check));
        requestAnimationFrame(check);
      });
    },
  };
  window.__bench = bench;
  window.__shell.watch = (cmd, args, answer) => {
    const run = current;
    if (run && READS.has(cmd)) {
      run.reads.push(answer.catch(() => null));
      if (run.reads.length === READS.size) {
        current = null;
        void Promise.all(run.reads).then(() => {
          const landed = performance.now();
          requestAnimationFrame(() =>
            setTimeout(() => {
              const now = performance.now();
              run.done({ total: now - run.start, afterReads: now - landed });
            }, 0),
          );
        });
      }
    }
  };
}

/** The number in a section's header, or null without the section. */
const sectionCount = (page, id) =>
  page.evaluate((id) => document.querySelector(`[data-testid="section-${id}"] [data-testid="section-count"]`)?.textContent ?? null, id);

// TARN_BENCH_PROFILE=file.cpuprofile keeps the page's CPU profile of the last refresh, for a look
// in a browser's developer tools.
const PROFILE = process.env.TARN_BENCH_PROFILE;

async function measure(repo) {
  const tarn = await serveTarn(repo);
  const chromium = await launchChromium();
  try {
    const page = await chromium.context.newPage();
    await page.addInitScript(watchShellInPage);
    await page.addInitScript(instrument, repo);
    await page.goto(tarn.address);
    await page.getByTestId('commit-row').first().waitFor({ timeout: 60_000 });
    await page.getByTestId('sidebar-full').getByRole('button', { name: /^Changes/ }).click();
    await page.getByTestId('section-changes').getByTestId('section-count').getByText(String(FILES), { exact: true }).waitFor({ timeout: 60_000 });

    const refreshes = [];
    const afterReads = [];
    const alone = [];
    // One round unmeasured: Git's and the file system's caches, and the page's code, warm up.
    for (let round = -1; round < ROUNDS; round++) {
      await page.evaluate(() => window.__shell.settle());
      const status = await page.evaluate(() => window.__bench.statusAlone());
      if (status.count !== FILES) throw new Error(`get_status gave ${status.count} entries, not ${FILES}`);
      await page.evaluate(() => window.__shell.settle());
      const profiling = PROFILE && round === ROUNDS - 1 ? await startProfile(page, PROFILE, 100) : null;
      const refresh = await page.evaluate(() => window.__bench.refresh());
      if (profiling) await profiling.stop();
      if ((await sectionCount(page, 'changes')) !== String(FILES)) throw new Error('The lists lost files in a refresh');
      if (round >= 0) {
        alone.push(status.ms);
        refreshes.push(refresh.total);
        afterReads.push(refresh.afterReads);
      }
    }
    const rows = await page.getByTestId('change-row').count();

    const before = await page.evaluate(() => ({ ...window.__shell.calls }));
    const calls = async (cmd) => ((await page.evaluate(() => window.__shell.calls))[cmd] ?? 0) - (before[cmd] ?? 0);
    const press = (spec) => page.evaluate((spec) => window.__bench.pressUntil(spec), spec);
    const all = String(FILES);
    const stageAll = await press({ button: '[aria-label="Stage all changes"]', section: 'staged', count: all, absent: '[data-testid="section-changes"]' });
    const unstageAll = await press({ button: '[aria-label="Unstage all"]', section: 'changes', count: all, absent: '[data-testid="section-staged"]' });
    const staged = { stage: await calls('stage_files'), unstage: await calls('unstage_files') };
    await page.getByTestId('commit-message').fill('Commit every change');
    const commit = await press({ button: '[data-testid="commit-button"]', present: '[data-testid="working-tree-clean"]' });
    const committed = { stage: (await calls('stage_files')) - staged.stage, commit: await calls('commit') };
    return { refresh: median(refreshes), afterReads: median(afterReads), alone: median(alone), rows, stageAll, unstageAll, commit, staged, committed };
  } finally {
    await chromium.close();
    await tarn.stop();
  }
}

const work = mkdtempSync(join(tmpdir(), 'tarn-bench-changes-'));
const repo = join(work, 'repo');
cpSync(SOURCE, repo, { recursive: true });
let result;
try {
  result = await measure(repo);
  const left = execFileSync('git', ['status', '--porcelain'], { cwd: repo, encoding: 'utf8' });
  if (left !== '') throw new Error('The commit left changes behind');
} finally {
  rmSync(work, { recursive: true, force: true });
}

const ms = (x) => `${x.toFixed(1)} ms`;
const ratio = result.refresh / result.alone;
const oneCall = (n) => (n === 1 ? 'one call' : `${n} CALLS, NOT ONE`);
console.log(`\nThe Changes view over ${FILES} changed files in Chromium against tarn serve (medians of ${ROUNDS}):`);
console.log(`  refresh to painted lists           ${ms(result.refresh)}   (${result.rows} rows built; ` +
  `reads landed to painted frame ${ms(result.afterReads)})`);
console.log(`  get_status alone (baseline)        ${ms(result.alone)}`);
console.log(`  ratio ${ratio.toFixed(2)} (goal <= ${LIMIT})${ratio <= LIMIT ? '' : '  ABOVE THE GOAL'}`);
console.log(`  stage all ${ms(result.stageAll)} (stage_files: ${oneCall(result.staged.stage)}), ` +
  `unstage all ${ms(result.unstageAll)} (unstage_files: ${oneCall(result.staged.unstage)})`);
console.log(`  commit everything ${ms(result.commit)} (stage_files: ${oneCall(result.committed.stage)}, ` +
  `commit: ${oneCall(result.committed.commit)})`);
if (result.staged.stage !== 1 || result.staged.unstage !== 1 || result.committed.stage !== 1 || result.committed.commit !== 1) {
  process.exitCode = 1;
}
