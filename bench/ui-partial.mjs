#!/usr/bin/env node
// Staging one hunk of a 10,000-line file in the Changes view, in Chromium against `tarn serve`.
//
// The file has a changed line every ten lines, so its diff runs through the whole file (1,000
// hunks, about 250 KiB). A round presses the first hunk's "Stage hunk" and times it until the
// first frame that shows the diff after it (its first hunk is then the one after). It checks that
// each staging reads the diff once, and that what was shown is what Git prints then; the time
// until that read landed is printed too. The baseline is `get_file_diff` alone for the same
// file, called from the same page in the same run; the two are measured in turns and their
// medians compared. TARN_BENCH_EVERY=50 spaces the changes out (200 hunks, 50 KiB).
//
//   node bench/ui-partial.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, median, serveTarn } from './support/browser-bench.mjs';
import { watchShellInPage } from './support/page-shell.mjs';

const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 15);
const LINES = 10_000;
const EVERY = Number(process.env.TARN_BENCH_EVERY ?? 10);
const FILE = 'big.txt';
const LIMIT = 1.5;

function makeRepository(folder) {
  const git = (...args) => execFileSync('git', args, { cwd: folder, env: { ...process.env, GIT_CONFIG_NOSYSTEM: '1' } });
  git('init', '-q', '-b', 'main', folder);
  git('config', 'user.name', 'Bench');
  git('config', 'user.email', 'bench@example.com');
  const lines = Array.from({ length: LINES }, (_, i) => `line ${i + 1} of the long file\n`);
  writeFileSync(join(folder, FILE), lines.join(''));
  git('add', FILE);
  git('commit', '-q', '-m', 'A long file');
  for (let i = EVERY / 2; i < LINES; i += EVERY) lines[i] = `changed line ${i + 1}\n`;
  writeFileSync(join(folder, FILE), lines.join(''));
}

// Runs in the page before its own scripts: calls `get_file_diff` past the interface, and
// watches the interface's own.
function instrument({ repo, file }) {
  const bench = {
    /** Takes the next `get_file_diff` of the interface, as the time its answer lands. */
    takeRead: null,
    diffAlone() {
      const start = performance.now();
      return window.__shell.real
        .invoke('get_file_diff', { path: repo, file, staged: false, untracked: false, ignoreWhitespace: false })
        .then((diff) => ({ ms: performance.now() - start, length: diff.length, firstHunk: /^@@.*$/m.exec(diff)?.[0] ?? null }));
    },
    /**
     * Presses the first "Stage hunk" and resolves with the time to the frame that shows a new
     * first hunk, and the time until Git's own read of the diff after it landed.
     */
    stageFirstHunk() {
      const firstHunk = () => document.querySelector('.unified tr.hunk .hunk-text')?.textContent ?? null;
      const before = firstHunk();
      const button = document.querySelector('.unified tr.hunk .hunk-action');
      const start = performance.now();
      button.click();
      const shown = new Promise((done) => {
        const check = () => {
          const now = firstHunk();
          if (now !== null && now !== before) done({ ms: performance.now() - start, now });
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      });
      // Taken after the click: the interface reads the diff only once the patch is applied.
      const read = new Promise((done) => (bench.takeRead = done));
      return Promise.all([shown, read]).then(([painted, landed]) => ({ ...painted, readMs: landed - start }));
    },
  };
  window.__bench = bench;
  window.__shell.watch = (cmd, args, answer) => {
    if (cmd !== 'get_file_diff' || !bench.takeRead) return;
    const take = bench.takeRead;
    bench.takeRead = null;
    void answer.then(() => take(performance.now()));
  };
}

async function measure(repo) {
  const tarn = await serveTarn(repo);
  const chromium = await launchChromium();
  try {
    const page = await chromium.context.newPage();
    await page.addInitScript(watchShellInPage);
    await page.addInitScript(instrument, { repo, file: FILE });
    await page.goto(tarn.address);
    await page.getByTestId('commit-row').first().waitFor({ timeout: 60_000 });
    await page.getByTestId('sidebar-full').getByRole('button', { name: /^Changes/ }).click();
    await page.locator('.unified tr.hunk .hunk-action:not([disabled])').first().waitFor({ timeout: 60_000 });

    const callsBefore = await page.evaluate(() => ({ ...window.__shell.calls }));
    const staging = [];
    const reads = [];
    const alone = [];
    let diffLength = 0;
    let shownHunk = null;
    // One round unmeasured: Git's and the file system's caches, and the page's code, warm up.
    for (let round = -1; round < ROUNDS; round++) {
      const diff = await page.evaluate(() => window.__bench.diffAlone());
      // What the last round showed is what Git prints.
      if (shownHunk !== null && diff.firstHunk !== shownHunk) throw new Error(`Shown "${shownHunk}", Git has "${diff.firstHunk}"`);
      await page.locator('.unified tr.hunk .hunk-action:not([disabled])').first().waitFor();
      const staged = await page.evaluate(() => window.__bench.stageFirstHunk());
      shownHunk = staged.now;
      if (round >= 0) {
        alone.push(diff.ms);
        staging.push(staged.ms);
        reads.push(staged.readMs);
        diffLength = diff.length;
      }
    }
    const calls = await page.evaluate(() => window.__shell.calls);
    const made = (cmd) => (calls[cmd] ?? 0) - (callsBefore[cmd] ?? 0);
    return { staging: median(staging), read: median(reads), alone: median(alone), diffLength, patches: made('stage_patch'), diffReads: made('get_file_diff') };
  } finally {
    await chromium.close();
    await tarn.stop();
  }
}

const work = mkdtempSync(join(tmpdir(), 'tarn-bench-partial-'));
let result;
try {
  makeRepository(work);
  result = await measure(work);
  const staged = execFileSync('git', ['diff', '--cached', '--numstat'], { cwd: work, encoding: 'utf8' }).trim();
  const expected = `${ROUNDS + 1}\t${ROUNDS + 1}\t${FILE}`;
  if (staged !== expected) throw new Error(`The index holds "${staged}", not "${expected}"`);
} finally {
  rmSync(work, { recursive: true, force: true });
}

const ms = (x) => `${x.toFixed(1)} ms`;
const ratio = result.staging / result.alone;
console.log(`\nStaging one hunk of a ${LINES}-line file with ${LINES / EVERY} hunks in Chromium against tarn serve (medians of ${ROUNDS}):`);
const perStaging = (n) => (n === ROUNDS + 1 ? 'one per staging' : `${n} FOR ${ROUNDS + 1} STAGINGS`);
console.log(`  "Stage hunk" to the diff after it painted         ${ms(result.staging)}   ` +
  `(stage_patch: ${perStaging(result.patches)}; get_file_diff: ${perStaging(result.diffReads)})`);
console.log(`  "Stage hunk" to Git's own read of the diff landed  ${ms(result.read)}`);
console.log(`  get_file_diff alone (baseline, ${Math.round(result.diffLength / 1024)} KiB)          ${ms(result.alone)}`);
console.log(`  ratio ${ratio.toFixed(2)} (goal <= ${LIMIT})${ratio <= LIMIT ? '' : '  ABOVE THE GOAL'}`);
if (ratio > LIMIT || result.patches !== ROUNDS + 1 || result.diffReads !== ROUNDS + 1) process.exitCode = 1;
