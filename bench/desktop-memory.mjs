#!/usr/bin/env node
// The desktop window's memory: proportional set size (PSS) summed over the program and WebKit's
// processes, against the floor of its stack measured in the same run (a bare GTK window with
// one WebKit view and the program's web context, on an empty page; and the same with WebKit's
// default context), and gitg on the same repository when it is installed.
//   - the welcome screen;
//   - the bench repository open in History, after scrolling the list top to bottom and back;
//   - after opening and closing twenty commits' details and diffs (growth against the line above).
// Goals: welcome <= floor + 40 MiB, History <= floor + 80 MiB, growth <= 10 %.
// Needs a display and WebKitWebDriver: run under scripts/with-desktop-session.sh.
//
//   TARN_BENCH_REPO=build/bench-repo node bench/desktop-memory.mjs
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { ROOT, sleep, TARN, waitFor } from './support/browser-bench.mjs';

const REPO = realpathSync(process.env.TARN_BENCH_REPO ?? join(ROOT, 'build/bench-repo'));
const WEBDRIVER = process.env.TARN_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';
const FLOOR = process.env.TARN_WEBKIT_FLOOR ?? join(ROOT, 'build/cmake/webkit_floor');
const WELCOME_ABOVE_FLOOR_MIB = 40;
const HISTORY_ABOVE_FLOOR_MIB = 80;
const GROWTH_LIMIT = 0.1;
const DIFFS = 20;

// ---- Processes and their memory --------------------------------------------------------

/** Kilobytes of proportional share (Pss) of one process; 0 when it is gone. */
function pssOf(pid) {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
  } catch {
    return 0;
  }
}

function commandOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

/** A process and everything it started, as pids. */
function tree(root) {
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
  return [...found];
}

/** The PSS of `pids`, in total and by program name. */
function memoryOf(pids) {
  const parts = {};
  let total = 0;
  for (const pid of pids) {
    const kb = pssOf(pid);
    total += kb;
    const name = commandOf(pid);
    parts[name] = (parts[name] ?? 0) + kb;
  }
  return { total, parts };
}

/** Waits until the tree's PSS stops moving (two readings a second apart within 1 %), then reads it. */
async function settledMemory(pids) {
  let last = memoryOf(pids()).total;
  for (let i = 0; i < 20; i++) {
    await sleep(1000);
    const now = memoryOf(pids()).total;
    if (now > 0 && Math.abs(now - last) <= last * 0.01) break;
    last = now;
  }
  return memoryOf(pids());
}

/** A windowed program started alone, measured once its memory settles, then stopped. */
async function programMemory(program, args, cwd) {
  const child = spawn(program, args, { cwd, stdio: 'ignore' });
  try {
    await sleep(1500);
    if (child.exitCode !== null) throw new Error(`${program} exited with ${child.exitCode}`);
    return await settledMemory(() => tree(child.pid));
  } finally {
    for (const pid of tree(child.pid).reverse()) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // gone already
      }
    }
    await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)));
  }
}

// ---- The program's window, driven through WebDriver -------------------------------------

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

// Scripts run in the page (as WebDriver function bodies). They pace themselves with timers:
// WebKit may hold animation frames back for a window that is driven in the background.
const SCROLL_THROUGH = `
  const done = arguments[arguments.length - 1];
  const list = document.querySelector('[data-testid="commit-list"]');
  const frame = () => new Promise((r) => setTimeout(r, 20));
  (async () => {
    for (list.scrollTop = 0; list.scrollTop + list.clientHeight < list.scrollHeight - 1; list.scrollTop += list.clientHeight) await frame();
    while (list.scrollTop > 0) { list.scrollTop -= list.clientHeight; await frame(); }
    done(true);
  })();`;
const OPEN_AND_CLOSE_DETAILS = `
  const [count, done] = [arguments[0], arguments[arguments.length - 1]];
  const frame = () => new Promise((r) => setTimeout(r, 20));
  (async () => {
    for (let i = 0; i < count; i++) {
      const rows = document.querySelectorAll('[data-testid="commit-row"]');
      rows[(i * 7) % rows.length].click();
      while (!document.querySelector('[data-testid="commit-details"] .diff-viewer .count')) await frame();
      document.querySelector('[data-testid="commit-details"] button.close').click();
      while (document.querySelector('[data-testid="commit-details"]')) await frame();
    }
    done(true);
  })();`;

async function tarnMemory() {
  const data = mkdtempSync(join(tmpdir(), 'tarn-bench-data-'));
  const port = await freePort();
  const driver = spawn(WEBDRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: 'ignore',
    env: { ...process.env, XDG_DATA_HOME: join(data, 'share'), XDG_CACHE_HOME: join(data, 'cache') },
  });
  const base = `http://127.0.0.1:${port}`;
  const windowPids = () => tree(driver.pid).filter((pid) => pid !== driver.pid);
  const session = async (args, ready, steps) => {
    const { sessionId } = await wd(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: TARN, args: ['--automation', ...args] } } },
    });
    const at = `/session/${sessionId}`;
    try {
      await wd(base, 'POST', `${at}/timeouts`, { script: 300_000 });
      await wd(base, 'POST', `${at}/url`, { url: 'tarn://app/index.html' });
      await waitFor('the page', async () => ((await wd(base, 'POST', `${at}/execute/sync`, { script: ready, args: [] })) ? true : undefined), 120_000);
      return await steps((script, args = []) => wd(base, 'POST', `${at}/execute/async`, { script, args }));
    } finally {
      await wd(base, 'DELETE', at).catch(() => null);
    }
  };
  try {
    await waitFor('WebKitWebDriver', async () => ((await wd(base, 'GET', '/status')).ready ? true : undefined));
    // The welcome screen first: its run stores no repository tab for the next one to restore.
    const welcome = await session([], "return document.querySelector('[data-testid=\"tab\"] .title')?.textContent === 'New tab';", () =>
      settledMemory(windowPids),
    );
    const name = JSON.stringify(basename(REPO));
    const opened = `const t = document.querySelector('[data-testid="tab"]');
       return !!t && t.querySelector('.title').textContent === ${name} && !t.querySelector('.spinner')
         && !!document.querySelector('[data-testid="commit-row"]');`;
    const [history, diffs] = await session([REPO], opened, async (run) => {
      await run(SCROLL_THROUGH);
      const scrolled = await settledMemory(windowPids);
      await run(OPEN_AND_CLOSE_DETAILS, [DIFFS]);
      return [scrolled, await settledMemory(windowPids)];
    });
    return { welcome, history, diffs };
  } finally {
    driver.kill('SIGTERM');
    await new Promise((r) => (driver.exitCode !== null ? r() : driver.once('exit', r)));
    rmSync(data, { recursive: true, force: true });
  }
}

function hasProgram(name) {
  try {
    execFileSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// ---- Report ------------------------------------------------------------------------------

const mib = (kb) => `${(kb / 1024).toFixed(0)} MiB`.padStart(8);
const parts = (m) =>
  Object.entries(m.parts)
    .filter(([, kb]) => kb > 0)
    .sort((a, b) => b[1] - a[1])
    .map(([name, kb]) => `${name} ${(kb / 1024).toFixed(0)}`)
    .join(', ');

const floor = await programMemory(FLOOR, []);
const webkitDefaults = await programMemory(FLOOR, ['--webkit-defaults']);
const tarn = await tarnMemory();
const gitg = hasProgram('gitg') ? await programMemory('gitg', [], REPO) : null;

const line = (label, m, extra = '') => console.log(`  ${label.padEnd(34)} ${mib(m.total)}  (${parts(m)})${extra}`);
console.log(`\nThe desktop window's memory (PSS of the program and its WebKit processes), ${REPO}:`);
line('floor: bare window, same context', floor);
line('floor with WebKit\'s default context', webkitDefaults);
const over = (m) => (m.total - floor.total) / 1024;
line('Tarn, welcome screen', tarn.welcome, `  floor + ${over(tarn.welcome).toFixed(0)} MiB (goal <= ${WELCOME_ABOVE_FLOOR_MIB})`);
line('Tarn, History scrolled through', tarn.history, `  floor + ${over(tarn.history).toFixed(0)} MiB (goal <= ${HISTORY_ABOVE_FLOOR_MIB})`);
const growth = (tarn.diffs.total - tarn.history.total) / tarn.history.total;
line(`Tarn, after ${DIFFS} commits' diffs`, tarn.diffs, `  growth ${(growth * 100).toFixed(1)} % (goal <= ${GROWTH_LIMIT * 100} %)`);
if (gitg) line('gitg, same repository', gitg);
else console.log('  gitg is not installed: not measured (scripts/bench.sh installs it where it can).');

const missed =
  over(tarn.welcome) > WELCOME_ABOVE_FLOOR_MIB || over(tarn.history) > HISTORY_ABOVE_FLOOR_MIB || growth > GROWTH_LIMIT;
if (missed) {
  console.log('  ABOVE A GOAL');
  process.exitCode = 1;
}
