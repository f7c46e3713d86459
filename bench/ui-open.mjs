#!/usr/bin/env node
// Opening the bench repository in the interface.
//
// 1. In Chromium against `tarn serve`: the time from the `open` call to the first frame painted
//    after the tab's reads landed, as a ratio to the four reads alone (log of 2000, branches,
//    status, repository operation, at once) timed in the same page and run. Medians, the two
//    measured in turns.
// 2. The desktop window's resident memory (the program and WebKit's processes) with that
//    repository open, against the same program on its welcome screen. Needs a display and
//    WebKitWebDriver: run under scripts/with-desktop-session.sh.
//
//   TARN_BENCH_REPO=build/bench-repo node bench/ui-open.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { launchChromium, median, ROOT, serveTarn, sleep, startProfile, TARN, waitFor } from './support/browser-bench.mjs';

const REPO = realpathSync(process.env.TARN_BENCH_REPO ?? join(ROOT, 'build/bench-repo'));
const WEBDRIVER = process.env.TARN_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';
const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 9);
const LIMIT = 1.3;

// ---- 1. Chromium against tarn serve ----------------------------------------------------

// Runs in the page before its own scripts. The shell the page installs is wrapped: the folder
// picker answers the bench repository at once and marks the start of the `open` call it leads
// to, and the reads that follow `open_repo` are watched, so that the first frame after the last
// of them landed can be marked.
function instrument(repo) {
  const READS = new Set(['get_log', 'get_branches', 'get_status', 'repo_operation']);
  let real;
  let current = null;
  const bench = {
    opened: null,
    nextOpen() {
      this.opened = new Promise((done) => (current = { start: 0, reads: [], done }));
    },
    async readsAlone() {
      const path = repo;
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
  // The page installs its shell by assignment; what it reads back is the wrapped one.
  Object.defineProperty(window, '__TARN_SHELL__', {
    configurable: true,
    get: () => wrapped,
    set: (shell) => {
      real = shell;
      wrapped = new Proxy(shell, { get: (target, name) => overrides[name] ?? target[name] });
    },
  });
  let wrapped;
  const overrides = {
    invoke: (cmd, args) => {
      const answer = real.invoke(cmd, args);
      const run = current;
      if (run && run.start && cmd === 'open_repo') {
        void answer.finally(() => (run.openRepo = performance.now() - run.start));
      } else if (run && run.start && READS.has(cmd)) {
        if (run.reads.length === 0) run.readsStart = performance.now();
        run.reads.push(answer.catch(() => null));
        if (run.reads.length === READS.size) {
          current = null;
          // Settled after the page's own continuation (which stores the answers and lets the
          // interface render) was queued; the frame after that is the tab's first.
          void Promise.all(run.reads).then(() => {
            const landed = performance.now();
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
            );
          });
        }
      }
      return answer;
    },
    pickFolder: async () => {
      if (current) current.start = performance.now();
      return repo;
    },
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

// ---- 2. The desktop window's memory ------------------------------------------------------

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function wd(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: method === 'POST' ? JSON.stringify(body ?? {}) : undefined,
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

/** Kilobytes of resident memory (VmRSS) and of proportional share (Pss) of one process. */
function memoryOf(pid) {
  try {
    const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
    const pss = Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    return { rss, pss };
  } catch {
    return { rss: 0, pss: 0 };
  }
}

function descendants(root) {
  const parentOf = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parentOf.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, ppid] of parentOf) if (found.has(ppid) && !found.has(pid)) found.add(pid), (grew = true);
  }
  found.delete(root);
  return [...found];
}

/** The window's processes' memory once the page shows `ready` (a script run in the page). */
async function windowMemory(base, driverPid, args, ready) {
  const { sessionId } = await wd(base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: TARN, args: ['--automation', ...args] } } },
  });
  const session = `/session/${sessionId}`;
  try {
    await wd(base, 'POST', `${session}/url`, { url: 'tarn://app/index.html' });
    await waitFor('the page', async () =>
      (await wd(base, 'POST', `${session}/execute/sync`, { script: ready, args: [] })) ? true : undefined,
    );
    // Let the page settle (fonts, a last layout) before reading the figures.
    await sleep(2000);
    const pids = descendants(driverPid);
    const total = pids.map(memoryOf).reduce((a, m) => ({ rss: a.rss + m.rss, pss: a.pss + m.pss }), { rss: 0, pss: 0 });
    return { ...total, processes: pids.length };
  } finally {
    await wd(base, 'DELETE', session).catch(() => null);
  }
}

async function measureMemory() {
  const data = mkdtempSync(join(tmpdir(), 'tarn-bench-data-'));
  const port = await freePort();
  const driver = spawn(WEBDRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: 'ignore',
    env: { ...process.env, XDG_DATA_HOME: join(data, 'share'), XDG_CACHE_HOME: join(data, 'cache') },
  });
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitFor('WebKitWebDriver', async () => ((await wd(base, 'GET', '/status')).ready ? true : undefined));
    // The welcome screen first: its run stores no repository tab for the second one to restore.
    const welcome = await windowMemory(base, driver.pid, [],
      "return document.querySelector('[data-testid=\"tab\"] .title')?.textContent === 'New tab';");
    const name = JSON.stringify(basename(REPO));
    const open = await windowMemory(base, driver.pid, [REPO],
      `const t = document.querySelector('[data-testid="tab"]');
       return !!t && t.querySelector('.title').textContent === ${name} && !t.querySelector('.spinner');`);
    return { welcome, open };
  } finally {
    driver.kill('SIGTERM');
    await new Promise((r) => (driver.exitCode !== null ? r() : driver.once('exit', r)));
    rmSync(data, { recursive: true, force: true });
  }
}

// ---- Report ------------------------------------------------------------------------------

const ms = (x) => `${x.toFixed(1)} ms`;
const mib = (kb) => `${(kb / 1024).toFixed(0)} MiB`;

const timing = await measureOpen();
const ratio = timing.open / timing.reads;
console.log(`\nOpening ${REPO} in Chromium against tarn serve (medians of ${ROUNDS}):`);
console.log(`  open call to first painted frame  ${ms(timing.open)}`);
console.log(`  the four reads alone (baseline)   ${ms(timing.reads)}`);
console.log(`  within the open: open_repo ${ms(timing.parts.openRepo)}, its four reads ${ms(timing.parts.reads)}, ` +
  `reads landed to painted frame ${ms(timing.parts.afterReads)}`);
console.log(`  ratio ${ratio.toFixed(2)} (goal <= ${LIMIT})${ratio <= LIMIT ? '' : '  ABOVE THE GOAL'}`);

if (process.env.DISPLAY || process.env.WAYLAND_DISPLAY) {
  const memory = await measureMemory();
  const line = (label, m) =>
    `  ${label.padEnd(20)} RSS ${mib(m.rss).padStart(8)}   PSS ${mib(m.pss).padStart(8)}   (${m.processes} processes)`;
  console.log('\nDesktop window, the program and WebKit\'s processes:');
  console.log(line('welcome screen', memory.welcome));
  console.log(line('repository open', memory.open));
  console.log(`  difference           RSS ${mib(memory.open.rss - memory.welcome.rss).padStart(8)}   PSS ${mib(memory.open.pss - memory.welcome.pss).padStart(8)}`);
} else {
  console.log('\nNo display: the desktop window\'s memory is not measured (run under scripts/with-desktop-session.sh).');
}
