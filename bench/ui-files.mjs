#!/usr/bin/env node
// The Files view on a project of 100,000 files, in Chromium against `tarn serve`: from the click
// that opens the view to the first frame painted with the tree's rows, as a ratio to the
// `list_tree` call alone timed from the same page. Medians over rounds that alternate the two;
// each round opens the view on a freshly loaded page, so the listing is read again, once the page
// is at rest (its start-up calls answered and the browser idle), as is the call alone.
//
//   node bench/ui-files.mjs        (after `make build`; makes its repository under build/)
//   TARN_BENCH_SAMPLES=1 also prints every round's two times.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, realpathSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium, median, ROOT, serveTarn } from './support/browser-bench.mjs';
import { watchShellInPage } from './support/page-shell.mjs';

const FILES = 100_000;
const FOLDERS = 1_000;
const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 7);
const LIMIT = 1.3;
const REPO = join(ROOT, 'build/bench-files-repo');

/** 1,000 folders of 100 files each, in one commit written by fast-import, then checked out. */
function makeRepository() {
  if (existsSync(join(REPO, '.git'))) return;
  rmSync(REPO, { recursive: true, force: true });
  mkdirSync(REPO, { recursive: true });
  const git = (...args) => execFileSync('git', args, { cwd: REPO, stdio: ['pipe', 'ignore', 'inherit'], maxBuffer: 1 << 30 });
  git('init', '-q', '-b', 'main');
  const content = 'export const value = 1;\n';
  let stream = `blob\nmark :1\ndata ${Buffer.byteLength(content)}\n${content}\n`;
  stream += 'commit refs/heads/main\ncommitter Bench <bench@example.com> 1700000000 +0000\ndata 14\nMany files in\n';
  for (let i = 0; i < FILES; i++) {
    const folder = `area-${String(i % FOLDERS).padStart(4, '0')}`;
    stream += `M 100644 :1 src/${folder}/file-${String(i).padStart(6, '0')}.ts\n`;
  }
  execFileSync('git', ['fast-import', '--quiet'], { cwd: REPO, input: stream, maxBuffer: 1 << 30 });
  git('checkout', '-q', '-f', 'main');
}

// Runs in the page before its own scripts: a way to time `list_tree` alone through the page's own shell.
function instrument(repo) {
  window.__bench = {
    listAlone() {
      const start = performance.now();
      return window.__shell.real.invoke('list_tree', { path: repo }).then((entries) => ({ ms: performance.now() - start, count: entries.length }));
    },
    /** Clicks the sidebar's Files entry; resolves after the frame that paints the first tree row. */
    openFiles(button) {
      const start = performance.now();
      button.click();
      return new Promise((done) => {
        const check = () => {
          if (document.querySelector('[data-testid="tree-row"]')) setTimeout(() => done(performance.now() - start), 0);
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      });
    },
  };
}

makeRepository();
const repo = realpathSync(REPO);
const tarn = await serveTarn(repo);
const chromium = await launchChromium();
try {
  const page = await chromium.context.newPage();
  await page.addInitScript(watchShellInPage);
  await page.addInitScript(instrument, repo);
  await page.goto(tarn.address);
  const views = [];
  const lists = [];
  // One round unmeasured: the file system's caches and the page's code warm up.
  for (let round = -1; round < ROUNDS; round++) {
    await page.reload();
    await page.getByTestId('commit-row').first().waitFor({ timeout: 120_000 });
    await page.evaluate(() => window.__shell.settle());
    const measureView = async () => {
      const button = await page.getByTestId('sidebar-full').getByRole('button', { name: /^Files/ }).elementHandle({ timeout: 120_000 });
      return page.evaluate((b) => window.__bench.openFiles(b), button);
    };
    const measureList = async () => {
      const list = await page.evaluate(() => window.__bench.listAlone());
      if (list.count < FILES) throw new Error(`list_tree gave ${list.count} entries, fewer than ${FILES}`);
      return list.ms;
    };
    const [first, second] = round % 2 === 0 ? [measureView, measureList] : [measureList, measureView];
    const a = await first();
    await page.evaluate(() => window.__shell.settle());
    const b = await second();
    if (round < 0) continue;
    views.push(round % 2 === 0 ? a : b);
    lists.push(round % 2 === 0 ? b : a);
  }
  if (process.env.TARN_BENCH_SAMPLES) console.log(views.map(Math.round), lists.map(Math.round));
  const view = median(views);
  const list = median(lists);
  const ratio = view / list;
  console.log(`\nThe Files view on ${FILES.toLocaleString('en')} files, in Chromium against tarn serve (medians of ${ROUNDS}):`);
  console.log(`  opening the view to the painted tree   ${view.toFixed(1)} ms`);
  console.log(`  list_tree alone                       ${list.toFixed(1)} ms`);
  console.log(`  ratio ${ratio.toFixed(2)} (goal <= ${LIMIT})${ratio <= LIMIT ? '' : '  ABOVE THE GOAL'}`);
  if (ratio > LIMIT) process.exitCode = 1;
} finally {
  await chromium.close();
  await tarn.stop();
}
