#!/usr/bin/env node
// `tarn <folder>` from the launch to the painted History, in the desktop window, against the
// same launch of qgit (a native Git client from Debian) on the same repositories, taking turns.
//
// Each launch runs under screen_watch, which polls the X screen every 20 ms and records each
// change; the launch is over once the screen has not changed for two seconds (a blinking text
// caret or a scroll bar's indicator aside). Timed from the launch:
//   first frame   the first screen with the view's shape (more than two colours: the window's
//                 outlines, not a plain background)
//   painted       the last change: the history in its final form
// and for Tarn the phases its start trace reports (TARN_START_TRACE): the window mapped, the
// page's first message, and the early reads of the repository done.
//
// Repositories: a small one (200 commits, made here) and the bench repository (20,000 commits
// with merges and 600 refs, no commit-graph file), before and after a commit-graph is written
// (in a shared clone of it, so the bench repository itself stays as it is).
//
// Goal: painted <= 1.2 x qgit on the small repository and on the big one after the commit-graph,
// and Tarn's first frame within 600 ms. Needs a display: run under scripts/with-desktop-session.sh.
//
//   TARN_BENCH_REPO=build/bench-repo node bench/desktop-open.mjs
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { median, ROOT, TARN } from './support/browser-bench.mjs';
import { makeSmallRepository } from './support/small-repository.mjs';

const ROUNDS = Number(process.env.TARN_BENCH_ROUNDS ?? 5);
const WATCH = process.env.TARN_SCREEN_WATCH ?? join(ROOT, 'build/cmake/screen_watch');
const BIG = realpathSync(process.env.TARN_BENCH_REPO ?? join(ROOT, 'build/bench-repo'));
const LIMIT = 1.2;
const FIRST_FRAME_LIMIT_MS = 600;

function hasProgram(name) {
  try {
    execFileSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

function launchTarnTraced(repo) {
  const data = mkdtempSync(join(tmpdir(), 'tarn-bench-open-data-'));
  try {
    // The desktop asks for reduced motion (GTK's animations off, which the web view reports to
    // the page), so the ambient background is drawn once: moving, it would change the screen
    // for good and the launch would never be seen to end.
    mkdirSync(join(data, 'gtk-3.0'));
    writeFileSync(join(data, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
    const result = spawnWatched(TARN, [repo], undefined, { TARN_START_TRACE: '1', XDG_DATA_HOME: data, XDG_CONFIG_HOME: data });
    const phases = {};
    for (const line of result.stderr.split('\n')) {
      const match = /^tarn-start ([\d.]+) (.+)$/.exec(line);
      if (match && !(match[2] in phases)) phases[match[2]] = Number(match[1]) - result.watched.launched;
    }
    return { ...summarise(result.watched), phases };
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

function spawnWatched(program, args, cwd, env) {
  const run = spawnSync(WATCH, ['--settle', '2000', '--timeout', '60000', '--', program, ...args], {
    cwd,
    env: { ...process.env, ...env },
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  if (run.status !== 0) throw new Error(`${program} under screen_watch failed: ${run.stderr}`);
  return { watched: JSON.parse(run.stdout.trim().split('\n').pop()), stderr: run.stderr };
}

function summarise(watched) {
  if (!watched.settled) throw new Error('The screen never settled within 60 s.');
  const changes = watched.changes;
  const shaped = changes.find((c) => c.colours > 2);
  return { firstFrame: shaped ? shaped.ms : NaN, painted: changes.length ? changes[changes.length - 1].ms : NaN };
}

function launchQgit(repo) {
  return summarise(spawnWatched('qgit', [], repo, {}).watched);
}

/** The bench repository with a commit-graph, in a clone that shares its objects. */
function withCommitGraph(work) {
  const clone = join(work, 'big-with-graph');
  execFileSync('git', ['clone', '-q', '--shared', BIG, clone]);
  execFileSync('git', ['-C', clone, 'commit-graph', 'write', '--reachable', '--changed-paths'], { stdio: 'ignore' });
  return clone;
}

async function main() {
  if (!existsSync(WATCH)) throw new Error(`No ${WATCH}: build first (make build).`);
  const qgit = hasProgram('qgit');
  if (!qgit) console.log('qgit is not installed: Tarn is measured alone (scripts/bench.sh installs it where it can).');
  const work = mkdtempSync(join(tmpdir(), 'tarn-bench-open-'));
  try {
    const small = join(work, 'small');
    makeSmallRepository(small);
    const repositories = [
      { name: 'small (200 commits)', path: small, goal: true },
      { name: 'bench repository, no commit-graph', path: BIG, goal: false },
      { name: 'bench repository, commit-graph written', path: withCommitGraph(work), goal: true },
    ];
    let missed = false;
    for (const repo of repositories) {
      const tarnRuns = [];
      const qgitRuns = [];
      // One round unmeasured: the file system's caches warm up for both.
      for (let round = -1; round < ROUNDS; round++) {
        const order = round % 2 === 0 ? ['tarn', 'qgit'] : ['qgit', 'tarn'];
        for (const who of order) {
          if (who === 'tarn') {
            const run = launchTarnTraced(repo.path);
            if (round >= 0) tarnRuns.push(run);
          } else if (qgit) {
            const run = launchQgit(repo.path);
            if (round >= 0) qgitRuns.push(run);
          }
        }
      }
      const ms = (x) => `${Number.isFinite(x) ? x.toFixed(0) : '–'} ms`.padStart(8);
      const part = (runs, key) => median(runs.map((r) => r[key]));
      const phase = (name) => median(tarnRuns.map((r) => r.phases[name] ?? NaN).filter(Number.isFinite));
      console.log(`\n${repo.name}: launch to painted History, medians of ${ROUNDS}`);
      console.log(`  Tarn  first frame ${ms(part(tarnRuns, 'firstFrame'))}   painted ${ms(part(tarnRuns, 'painted'))}`);
      console.log(
        `        phases: main ${ms(phase('desktop-main'))}, reads done ${ms(phase('early-read get_log'))}, window ${ms(phase('window-mapped'))}, ` +
          `page committed ${ms(phase('page-committed'))}, page's first message ${ms(phase('page-first-message'))}, page loaded ${ms(phase('page-loaded'))}`,
      );
      const firstFrame = part(tarnRuns, 'firstFrame');
      if (firstFrame > FIRST_FRAME_LIMIT_MS) {
        console.log(`  first frame ${ms(firstFrame)} (goal <= ${FIRST_FRAME_LIMIT_MS} ms)  ABOVE THE GOAL`);
        missed = true;
      }
      if (qgit) {
        const ratio = part(tarnRuns, 'painted') / part(qgitRuns, 'painted');
        console.log(`  qgit  first frame ${ms(part(qgitRuns, 'firstFrame'))}   painted ${ms(part(qgitRuns, 'painted'))}`);
        const verdict = !repo.goal ? '(reported)' : ratio <= LIMIT ? 'within the goal' : 'ABOVE THE GOAL';
        console.log(`  ratio ${ratio.toFixed(2)} (goal <= ${LIMIT})  ${verdict}`);
        if (repo.goal && ratio > LIMIT) missed = true;
      }
    }
    process.exitCode = missed ? 1 : 0;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
