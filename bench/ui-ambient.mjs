#!/usr/bin/env node
// The ambient background and the settings dialog.
//
// 1. The desktop window idle on a small repository: the CPU time of the program and WebKit's
//    processes over a quiet stretch, with the background moving against the background still
//    (the same window, its settings stored and the page loaded again between the two), as a
//    share of one core. Goal: <= 10 % with the background moving. Needs a display and
//    WebKitWebDriver: run under scripts/with-desktop-session.sh.
// 2. In Chromium against `tarn serve`: from the keystroke (or, while the window has no such
//    key, the press on the Settings button) to the first frame painted with the dialog, against
//    one frame at 60 Hz. The dialog's first page needs no reads from the core.
//
//   node bench/ui-ambient.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, median, serveTarn, sleep, TARN, waitFor } from './support/browser-bench.mjs';
import { freePort, processTree, WEBDRIVER, wd } from './support/desktop-driver.mjs';
import { makeSmallRepository } from './support/small-repository.mjs';

const IDLE_SECONDS = Number(process.env.TARN_BENCH_IDLE_SECONDS ?? 10);
const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 15);
const CPU_GOAL = 0.1;
const FRAME_MS = 1000 / 60;
const TICKS = 100; // clock ticks per second on Linux

// ---- 1. CPU of the idle desktop window ----------------------------------------------------------

/** Every process under `root`. */
const descendantsOf = (root) => processTree(root).filter((pid) => pid !== root);

/** User and system clock ticks a process has used so far. */
function ticksOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0;
  }
}

/** The share of one core the processes under `root` used over `seconds` of quiet. */
async function idleShare(root, seconds) {
  const pids = descendantsOf(root);
  const before = pids.map(ticksOf);
  const started = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const used = pids.map(ticksOf).reduce((sum, t, i) => sum + Math.max(0, t - before[i]), 0);
  return used / TICKS / elapsed;
}

async function measureIdle(repo) {
  const data = mkdtempSync(join(tmpdir(), 'tarn-bench-data-'));
  const port = await freePort();
  const driver = spawn(WEBDRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: 'ignore',
    env: { ...process.env, XDG_DATA_HOME: join(data, 'share'), XDG_CACHE_HOME: join(data, 'cache') },
  });
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitFor('WebKitWebDriver', async () => ((await wd(base, 'GET', '/status')).ready ? true : undefined));
    const { sessionId } = await wd(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: TARN, args: ['--automation', repo] } } },
    });
    const session = `/session/${sessionId}`;
    const run = (script) => wd(base, 'POST', `${session}/execute/sync`, { script, args: [] });
    const ready = async (animating) => {
      await waitFor('the repository and the background', async () =>
        (await run(`const t = document.querySelector('[data-testid="tab"]');
          const a = document.querySelector('[data-testid="ambient"]');
          return !!t && !t.querySelector('.spinner') && !!a && a.dataset.animating === '${animating}';`))
          ? true
          : undefined,
      );
      // Fonts, the last layout and the first reads settle before the quiet stretch.
      await sleep(3000);
    };
    const shares = {};
    try {
      await wd(base, 'POST', `${session}/url`, { url: 'tarn://app/index.html' });
      for (const motion of [true, false]) {
        await run(`const s = JSON.parse(localStorage.getItem('tarn.settings') || '{}');
          s.ambient = true; s.ambientMotion = ${motion}; s.autoFetch = 0; s.checkUpdates = false;
          localStorage.setItem('tarn.settings', JSON.stringify(s)); location.reload(); return true;`).catch(() => null);
        await ready(motion);
        shares[motion ? 'moving' : 'still'] = await idleShare(driver.pid, IDLE_SECONDS);
      }
    } finally {
      await wd(base, 'DELETE', session).catch(() => null);
    }
    return shares;
  } finally {
    driver.kill('SIGTERM');
    await new Promise((r) => (driver.exitCode !== null ? r() : driver.once('exit', r)));
    rmSync(data, { recursive: true, force: true });
  }
}

// ---- 2. Opening the dialog ----------------------------------------------------------------------

// Times, in the page, from an input event to the first frame painted after the dialog is there.
async function measureOpening(repo) {
  const tarn = await serveTarn(repo);
  const browser = await launchChromium();
  try {
    const page = await browser.context.newPage();
    await page.goto(tarn.address);
    await waitFor('the repository', async () => ((await page.locator('[data-testid="tab"] .spinner').count()) === 0 && (await page.locator('[data-testid="tab"]').count()) > 0 ? true : undefined));
    await page.evaluate(() => {
      window.__openTimes = [];
      const mark = (event) => {
        const start = event.timeStamp;
        const seen = () => document.querySelector('[data-testid="settings-dialog"]');
        const painted = () => requestAnimationFrame(() => setTimeout(() => window.__openTimes.push(performance.now() - start)));
        if (seen()) return painted();
        const watch = new MutationObserver(() => {
          if (!seen()) return;
          watch.disconnect();
          painted();
        });
        watch.observe(document.body, { childList: true, subtree: true });
      };
      window.addEventListener('keydown', (e) => e.key === ',' && (e.ctrlKey || e.metaKey) && mark(e), true);
      window.addEventListener('pointerdown', (e) => e.target.closest?.('button[aria-label="Settings"]') && mark(e), true);
    });
    const dialog = page.locator('[data-testid="settings-dialog"]');
    await page.keyboard.press('Control+Comma');
    const byKey = await dialog.count().then(async (n) => n > 0 || (await sleep(500), (await dialog.count()) > 0));
    if (byKey) await page.keyboard.press('Escape');
    const open = async () => (byKey ? page.keyboard.press('Control+Comma') : page.getByRole('button', { name: 'Settings', exact: true }).click());
    await page.evaluate(() => (window.__openTimes = []));
    for (let i = 0; i < ROUNDS; i++) {
      await open();
      await dialog.waitFor();
      await waitFor('the painted frame', async () => ((await page.evaluate(() => window.__openTimes.length)) > i ? true : undefined));
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
    }
    return { trigger: byKey ? 'Ctrl+,' : 'the Settings button', times: await page.evaluate(() => window.__openTimes) };
  } finally {
    await browser.close();
    await tarn.stop();
  }
}

// ---- Report -------------------------------------------------------------------------------------

const repo = mkdtempSync(join(tmpdir(), 'tarn-bench-ambient-repo-'));
let missed = false;
try {
  makeSmallRepository(repo);
  const opening = await measureOpening(repo);
  const openMs = median(opening.times);
  console.log(`\nOpening the settings dialog in Chromium against tarn serve (median of ${ROUNDS}), from ${opening.trigger}:`);
  console.log(`  input to the painted dialog  ${openMs.toFixed(1)} ms (one frame ${FRAME_MS.toFixed(1)} ms, no reads needed)`);
  const openOk = openMs <= 2 * FRAME_MS;
  console.log(`  ${openOk ? 'within' : 'ABOVE'} the input's frame and the next`);
  missed ||= !openOk;

  if (process.env.DISPLAY || process.env.WAYLAND_DISPLAY) {
    const idle = await measureIdle(repo);
    const pct = (x) => `${(x * 100).toFixed(1)} %`;
    console.log(`\nDesktop window idle on a repository, the program and WebKit's processes (${IDLE_SECONDS} s each):`);
    console.log(`  background moving  ${pct(idle.moving)} of one core`);
    console.log(`  background still   ${pct(idle.still)} of one core`);
    const idleOk = idle.moving <= CPU_GOAL;
    console.log(`  goal <= ${pct(CPU_GOAL)} while moving${idleOk ? '' : '  ABOVE THE GOAL'}`);
    missed ||= !idleOk;
  } else {
    console.log('\nNo display: the desktop window\'s idle CPU is not measured (run under scripts/with-desktop-session.sh).');
  }
} finally {
  rmSync(repo, { recursive: true, force: true });
}
process.exit(missed ? 1 : 0);
