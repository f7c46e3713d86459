#!/usr/bin/env node
// Opening the palette in Chromium against `tarn serve`: from the Ctrl+K key press to the first
// frame painted with its rows, against one frame of the idle page measured the same way (a
// frame requested and painted with nothing changed). The palette reads nothing before it paints
// (the project tree it starts to read is for file search), so the goal is the idle frame plus
// one frame. Medians over rounds on one page at rest, alternating the two measurements; the
// page's first opening, which also compiles the palette's code, is printed beside them.
//
//   node bench/ui-palette.mjs        (after `make build`; makes its repository under build/)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, realpathSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium, median, ROOT, serveTarn } from './support/browser-bench.mjs';

const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 9);
const FRAME_MS = 1000 / 60;
const REPO = join(ROOT, 'build/bench-palette-repo');

/** 2,000 files, 300 commits and 40 branches, written by fast-import, then checked out. */
function makeRepository() {
  if (existsSync(join(REPO, '.git'))) return;
  rmSync(REPO, { recursive: true, force: true });
  mkdirSync(REPO, { recursive: true });
  let stream = '';
  for (let c = 0; c < 300; c++) {
    const body = `Change ${c} to the orchard\n`;
    stream += `commit refs/heads/main\ncommitter Bench <bench@example.com> ${1700000000 + c * 60} +0000\ndata ${Buffer.byteLength(body)}\n${body}`;
    const files = c === 0 ? 2000 : 3;
    for (let f = 0; f < files; f++) {
      const i = c === 0 ? f : (c * 7 + f) % 2000;
      const content = `export const value${i} = ${c};\n`;
      stream += `M 100644 inline src/area-${i % 50}/file-${i}.ts\ndata ${Buffer.byteLength(content)}\n${content}\n`;
    }
  }
  execFileSync('git', ['init', '-q', '-b', 'main'], { cwd: REPO });
  execFileSync('git', ['fast-import', '--quiet'], { cwd: REPO, input: stream, maxBuffer: 1 << 30 });
  for (let b = 0; b < 40; b++) execFileSync('git', ['branch', `topic/branch-${b}`, `main~${b * 5}`], { cwd: REPO });
  execFileSync('git', ['checkout', '-q', '-f', 'main'], { cwd: REPO });
}

// Runs in the page before its own scripts.
function instrument() {
  const painted = (start, done) => requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
  window.__bench = {
    /** One frame of the page with nothing to do: requested, then painted. */
    idleFrame: () => new Promise((done) => painted(performance.now(), done)),
    /** Presses Ctrl+K; resolves after the frame that paints the palette's first row. */
    openPalette: () =>
      new Promise((done) => {
        const start = performance.now();
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true, cancelable: true }));
        const check = () => {
          if (document.querySelector('[data-testid="palette-row"]')) painted(start, done);
          else requestAnimationFrame(check);
        };
        check();
      }),
  };
}

makeRepository();
const tarn = await serveTarn(realpathSync(REPO));
const chromium = await launchChromium();
try {
  const page = await chromium.context.newPage();
  await page.addInitScript(instrument);
  await page.goto(tarn.address);
  await page.getByTestId('commit-row').first().waitFor({ timeout: 120_000 });
  // Both are measured on a page at rest: after the browser reports an idle period.
  const settle = () => page.evaluate(() => new Promise((done) => requestIdleCallback(() => done(), { timeout: 10_000 })));
  const measureOpen = async () => {
    await settle();
    const ms = await page.evaluate(() => window.__bench.openPalette());
    await page.keyboard.press('Escape');
    await page.getByTestId('palette').waitFor({ state: 'detached' });
    return ms;
  };
  const measureIdle = async () => {
    await settle();
    return page.evaluate(() => window.__bench.idleFrame());
  };
  const firstOpen = await measureOpen();
  const opens = [];
  const idles = [];
  for (let round = 0; round < ROUNDS; round++) {
    const [first, second] = round % 2 === 0 ? [measureOpen, measureIdle] : [measureIdle, measureOpen];
    const a = await first();
    const b = await second();
    opens.push(round % 2 === 0 ? a : b);
    idles.push(round % 2 === 0 ? b : a);
  }
  const open = median(opens);
  const idle = median(idles);
  const goal = idle + FRAME_MS;
  console.log(`\nOpening the palette, in Chromium against tarn serve (medians of ${ROUNDS}):`);
  console.log(`  Ctrl+K to the painted palette   ${open.toFixed(1)} ms`);
  console.log(`  one idle frame                  ${idle.toFixed(1)} ms`);
  console.log(`  the page's first opening        ${firstOpen.toFixed(1)} ms (not held to the goal: it compiles the palette's code)`);
  console.log(`  goal <= ${goal.toFixed(1)} ms (the idle frame plus one frame)${open <= goal ? '' : '  ABOVE THE GOAL'}`);
  if (open > goal) process.exitCode = 1;
} finally {
  await chromium.close();
  await tarn.stop();
}
