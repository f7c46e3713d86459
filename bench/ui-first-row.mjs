#!/usr/bin/env node
// A cold navigation to the first painted History row: Chromium opens the address `tarn serve
// <folder>` printed, in a context of its own (empty caches and storage), and the page opens that
// folder as it starts. The repository is small (200 commits, made here with Git), so what is
// measured is the page's own way to its first row, not Git's reading of a long history.
//
// Three times, measured in the same run (the two navigations taking turns to go first), each the
// median of TARN_BENCH_ROUNDS (9) rounds after one unmeasured:
//
//   navigation  From the navigation's start (the page's time origin) to the first frame painted
//               with a History row in it: the first `commit-row` element with its cells written,
//               then a requestAnimationFrame and a task queued from it, which runs once that
//               frame's rendering is done.
//   (a) load    The page's load as the browser counts it: from the navigation's start to the end
//               of its `load` event, in a fresh context too, on a second `tarn serve` of the same
//               binary started without a folder, so that no repository is opened after it. By
//               then the document, its scripts and style sheets, and the fonts asked for while
//               they ran, have arrived over the loopback server, and the scripts have run (they
//               mount the interface). Until the start folder is answered the page does the same
//               on both servers.
//   (b) reads   The core calls the page makes to show its first History: `open_repo`, `get_log`
//               (with the page's limit of 2000), `get_branches`, `get_status` and
//               `repo_operation`, posted at once to /api/invoke with the launch key, from the
//               navigated page once its own calls are over, until the last answer was read.
//
// The ratio is navigation / (a + b). The marks of the page's load and of the navigation (the
// document, the scripts in and running, the start folder, the load event, `open_repo`, the four
// reads, the row in the DOM, its animation frame, the painted frame; each a median of its own)
// are printed beside it: they show where the time goes.
//
//   node bench/ui-first-row.mjs
import { mkdtempSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, median, serveTarn, startProfile, VIEWPORT } from './support/browser-bench.mjs';
import { watchShellInPage } from './support/page-shell.mjs';
import { COMMITS, makeSmallRepository } from './support/small-repository.mjs';

const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 9);
const LIMIT = 1.3;
const TIMEOUT_MS = 60_000;
// TARN_BENCH_PROFILE=file.cpuprofile keeps the page's CPU profile of one more navigation after
// the measured ones, for a look in a browser's developer tools.
const PROFILE = process.env.TARN_BENCH_PROFILE;

// Runs in each navigated page before its own scripts: marks on the page's clock (its time origin
// is the navigation's start) for the shell's installation, the start folder, `open_repo` and the
// four reads, and the first History row in the DOM and painted. The shell the page installs is
// watched (bench/support/page-shell.mjs); the wrapper adds a property lookup to each call.
function instrument() {
  const READS = new Set(['get_log', 'get_branches', 'get_status', 'repo_operation']);
  const marks = {};
  const reads = [];
  let painted;
  const bench = {
    marks,
    painted: new Promise((done) => (painted = done)),
    /** The calls behind the first History, posted at once as the HTTP endpoint takes them. */
    async readsAlone(path) {
      const key = decodeURIComponent(location.hash.slice('#key='.length));
      const post = async (cmd, args) => {
        const response = await fetch('/api/invoke', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Tarn-Key': key },
          body: JSON.stringify({ cmd, args }),
        });
        const answer = JSON.parse(await response.text());
        if (!answer.ok) throw new Error(`${cmd}: ${JSON.stringify(answer.error)}`);
        return answer.value;
      };
      const start = performance.now();
      const [, log] = await Promise.all([
        post('open_repo', { path }),
        post('get_log', { path, limit: 2000 }),
        post('get_branches', { path }),
        post('get_status', { path }),
        post('repo_operation', { path }),
      ]);
      return { ms: performance.now() - start, commits: log.length };
    },
  };
  window.__bench = bench;

  const shell = window.__shell;
  shell.installed = () => (marks.shell = performance.now());
  shell.watch = (cmd, args, answer) => {
    if (cmd === 'open_repo' && marks.openRepoSent === undefined) {
      marks.openRepoSent = performance.now();
      marks.folder = args.path;
      void answer.then((info) => {
        marks.openRepoAnswered = performance.now();
        marks.repo = info.path;
      }, () => null);
    } else if (READS.has(cmd) && marks.readsSent === undefined) {
      // Sent with the open or after its answer, whichever the page does.
      reads.push(answer.catch(() => null));
      if (reads.length === READS.size) {
        marks.readsSent = performance.now();
        void Promise.all(reads).then(() => (marks.readsLanded = performance.now()));
      }
    }
  };
  shell.replace.startFolder = () => {
    marks.startFolderSent = performance.now();
    return shell.real.startFolder().finally(() => (marks.startFolderAnswered = performance.now()));
  };

  // The first row counts once its cells are written; the frame that paints it is over by the
  // time a task queued from its animation frame runs.
  const observer = new MutationObserver(() => {
    const row = document.querySelector('[data-testid="commit-row"]');
    if (!row || row.textContent.trim() === '') return;
    observer.disconnect();
    marks.row = performance.now();
    requestAnimationFrame(() => {
      marks.frame = performance.now();
      setTimeout(() => {
        marks.painted = performance.now();
        painted();
      }, 0);
    });
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
}

/** Resolves once the page's load event is over. */
const loadOver = (page) =>
  page.waitForFunction(() => performance.getEntriesByType('navigation')[0]?.loadEventEnd > 0, null, { timeout: TIMEOUT_MS });

/** When the page's document, its scripts and style sheets, and the fonts it asked for by its load event arrived. */
function loadTimings() {
  const [navigation] = performance.getEntriesByType('navigation');
  const arrived = (types) =>
    Math.max(
      navigation.responseEnd,
      ...performance
        .getEntriesByType('resource')
        .filter((r) => types.includes(r.initiatorType) && r.startTime <= navigation.loadEventStart)
        .map((r) => r.responseEnd),
    );
  return {
    document: navigation.responseEnd,
    scripts: arrived(['script', 'link']),
    fonts: arrived(['css']),
    load: navigation.loadEventEnd,
  };
}

const withTimeout = (what, promise) =>
  Promise.race([
    promise,
    new Promise((_, fail) => setTimeout(() => fail(new Error(`Timed out waiting for ${what}`)), TIMEOUT_MS)),
  ]);

/** A context of its own, with the page instrumented before its scripts run. */
async function freshPage(browser) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  await context.addInitScript(watchShellInPage);
  await context.addInitScript(instrument);
  return { context, page: await context.newPage() };
}

/** The navigation to the first painted row, then the reads alone from the same page. */
async function navigate(browser, tarn, repo, profile = null) {
  const { context, page } = await freshPage(browser);
  try {
    const profiling = profile ? await startProfile(page, profile, 200) : null;
    await page.goto(tarn.address);
    await withTimeout('the first History row', page.evaluate(() => window.__bench.painted));
    if (profiling) await profiling.stop();
    const marks = await page.evaluate(() => window.__bench.marks);
    if (marks.repo !== repo) throw new Error(`The page opened ${marks.repo}, not ${repo}`);
    if (marks.readsLanded === undefined || marks.readsLanded > marks.painted) {
      throw new Error('The first row was painted before the four reads landed');
    }
    await loadOver(page);
    const timings = await page.evaluate(loadTimings);
    await withTimeout('the page to go idle', page.evaluate(() => window.__shell.settle()));
    const alone = await page.evaluate((path) => window.__bench.readsAlone(path), marks.folder);
    if (alone.commits !== COMMITS) throw new Error(`get_log gave ${alone.commits} commits, not ${COMMITS}`);
    return { marks, timings, reads: alone.ms };
  } finally {
    await context.close();
  }
}

/** The page's load from a server that opens nothing after it. */
async function load(browser, tarn) {
  const { context, page } = await freshPage(browser);
  try {
    await page.goto(tarn.address);
    await loadOver(page);
    const timings = { ...(await page.evaluate(loadTimings)), shell: await page.evaluate(() => window.__bench.marks.shell) };
    // The welcome screen's own calls end before the context does.
    await page.getByRole('button', { name: 'Open repository' }).first().waitFor({ timeout: TIMEOUT_MS });
    await withTimeout('the page to go idle', page.evaluate(() => window.__shell.settle()));
    return timings;
  } finally {
    await context.close();
  }
}

async function measure(repo) {
  const opening = await serveTarn(repo);
  const welcome = await serveTarn();
  const browser = await launchBrowser();
  try {
    const navigations = [];
    const loads = [];
    // One round unmeasured: Git's and the file system's caches, and the servers, warm up. The
    // two navigations take turns going first.
    for (let round = -1; round < ROUNDS; round++) {
      let navigation;
      let loaded;
      if (round % 2 === 0) {
        navigation = await navigate(browser, opening, repo);
        loaded = await load(browser, welcome);
      } else {
        loaded = await load(browser, welcome);
        navigation = await navigate(browser, opening, repo);
      }
      if (round >= 0) {
        navigations.push(navigation);
        loads.push(loaded);
      }
    }
    if (PROFILE) await navigate(browser, opening, repo, PROFILE);
    return { navigations, loads };
  } finally {
    await browser.close();
    await Promise.all([opening.stop(), welcome.stop()]);
  }
}

const work = mkdtempSync(join(tmpdir(), 'tarn-bench-first-row-'));
let result;
let repo;
try {
  repo = join(realpathSync(work), 'repo');
  makeSmallRepository(repo);
  result = await measure(repo);
} finally {
  rmSync(work, { recursive: true, force: true });
}

const ms = (x) => `${x.toFixed(1)} ms`.padStart(9);
const mark = (name) => median(result.navigations.map((n) => n.marks[name]));
const timing = (name) => median(result.navigations.map((n) => n.timings[name]));
const loading = (name) => median(result.loads.map((l) => l[name]));
const navigation = mark('painted');
const pageLoad = loading('load');
const reads = median(result.navigations.map((n) => n.reads));
const ratio = navigation / (pageLoad + reads);

/** Prints marks with their times from the navigation's start and from the mark before. */
function timeline(marks) {
  let before = 0;
  for (const [label, at] of marks) {
    console.log(`    ${label.padEnd(32)} ${ms(at)}   ${at >= before ? '+' : ''}${(at - before).toFixed(1)}`);
    before = at;
  }
}

console.log(`\nA cold navigation to the first History row, ${COMMITS} commits, in Chromium against tarn serve (medians of ${ROUNDS}):`);
console.log(`  navigation to the first painted row     ${ms(navigation)}`);
console.log(`  (a) the page's load, to its load event  ${ms(pageLoad)}`);
console.log(`  (b) the five reads at once              ${ms(reads)}   (open_repo, get_log, get_branches, get_status, repo_operation)`);
console.log(`  ratio ${ratio.toFixed(2)} = ${navigation.toFixed(1)} / (${pageLoad.toFixed(1)} + ${reads.toFixed(1)}) ` +
  `(goal <= ${LIMIT})${ratio <= LIMIT ? '' : '  ABOVE THE GOAL'}`);
// Each round's own ratio shows how much the machine's load moved the figures.
const ratios = result.navigations.map((n, i) => n.marks.painted / (result.loads[i].load + n.reads));
console.log(`  each round's own ratio: median ${median(ratios).toFixed(2)}, ` +
  `from ${Math.min(...ratios).toFixed(2)} to ${Math.max(...ratios).toFixed(2)}`);
console.log('  (a), the page\'s load, from the navigation\'s start:');
timeline([
  ['document received', loading('document')],
  ['scripts and style sheets in', loading('scripts')],
  ['interface scripts running', loading('shell')],
  ['fonts in', loading('fonts')],
  ['load event over', loading('load')],
]);
console.log('  the navigation, from its start:');
timeline([
  ['document received', timing('document')],
  ['scripts and style sheets in', timing('scripts')],
  ['interface scripts running', mark('shell')],
  ['start folder asked', mark('startFolderSent')],
  ['start folder answered', mark('startFolderAnswered')],
  ['load event over', timing('load')],
  ['open_repo sent', mark('openRepoSent')],
  ['open_repo answered', mark('openRepoAnswered')],
  ['four reads sent', mark('readsSent')],
  ['four reads landed', mark('readsLanded')],
  ['first row in the DOM', mark('row')],
  ['its animation frame', mark('frame')],
  ['first row painted', mark('painted')],
]);
