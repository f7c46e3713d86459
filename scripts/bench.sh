#!/usr/bin/env bash
# Runs the core benchmarks: builds what they need when it is missing, then runs the one
# benchmark binary, which prints each measurement with its counters (ratios against Git
# measured in the same run).
#
#   scripts/bench.sh [extra Google Benchmark options, e.g. --benchmark_filter=Ratio/get_log]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
binary=$build/cmake/core_bench
if [ ! -x "$binary" ]; then
  echo "No $binary: build first (make build)." >&2
  exit 1
fi

# Fixtures, one block per benchmark family; each builds its data once and keeps it under $build.
export TARN_BENCH_REPO=${TARN_BENCH_REPO:-$PWD/$build/bench-repo}
if [ ! -d "$TARN_BENCH_REPO/.git" ]; then
  echo "Building the bench repository in $TARN_BENCH_REPO (once; a few minutes)..."
  bench/make-bench-repo.sh "$TARN_BENCH_REPO"
fi
export TARN_BENCH_CHANGES_REPO=${TARN_BENCH_CHANGES_REPO:-$PWD/$build/bench-changes-repo}
if [ ! -d "$TARN_BENCH_CHANGES_REPO/.git" ]; then
  echo "Building the Changes bench repository in $TARN_BENCH_CHANGES_REPO (once)..."
  bench/make-changes-repo.sh "$TARN_BENCH_CHANGES_REPO"
fi

"$binary" --benchmark_counters_tabular=true "$@"

# The interface's benchmarks. A script whose ratio misses its goal says so and exits non-zero;
# the others still run, and this script's exit status reports any miss.
missed=0
run_bench() { "$@" || missed=1; }

# The interface's own benchmarks (Vitest bench), each printing its ratio.
npm run --silent bench:ui

# Opening the bench repository in the interface (ratio against its reads).
TARN_BINARY=$PWD/$build/cmake/tarn run_bench node bench/ui-open.mjs

# The desktop window's memory on the welcome screen, with the bench repository in History and
# after twenty commits' diffs, against a bare WebKit window measured in the same run and gitg
# (from Debian, installed here when it can be) on the same repository; in an X server of its own.
install_yardstick() {
  command -v "$1" >/dev/null && return
  if [ "$(id -u)" = 0 ]; then apt-get install -y -qq --no-install-recommends "$1" >/dev/null 2>&1 || true
  elif command -v sudo >/dev/null; then sudo -n apt-get install -y -qq --no-install-recommends "$1" >/dev/null 2>&1 || true
  fi
}
install_yardstick gitg
TARN_BINARY=$PWD/$build/cmake/tarn run_bench scripts/with-desktop-session.sh node bench/desktop-memory.mjs

# `tarn <folder>` from the launch to the painted History in the desktop window, against qgit (a
# native client from Debian, installed here when it can be) on the same repositories.
install_yardstick qgit
TARN_BINARY=$PWD/$build/cmake/tarn run_bench scripts/with-desktop-session.sh node bench/desktop-open.mjs

# A cold navigation to a small repository's first painted History row (ratio against the page's
# load and the core calls behind that History); the script makes its repository itself.
TARN_BINARY=$PWD/$build/cmake/tarn run_bench node bench/ui-first-row.mjs

# The Changes view over 5,000 changed files: a refresh to the painted lists (ratio against
# `get_status` alone), and staging all and committing as one call each.
TARN_BINARY=$PWD/$build/cmake/tarn run_bench node bench/ui-changes.mjs

# Staging one hunk of a 10,000-line file with a change every ten lines: the click to the new diff
# painted, against `get_file_diff` alone for that file (the script makes its repository itself).
TARN_BINARY=$PWD/$build/cmake/tarn run_bench node bench/ui-partial.mjs

# Long diffs in the diff viewer: the first screen of a 10,000- and a 100,000-line diff against a
# 100-line one, and the longest frame while the rest is read and while scrolling through it.
run_bench node bench/ui-big-diff.mjs

# Moving through History on the bench repository: Arrow Down after a rest (frames to the next
# commit shown), the page's own time after a click, and the slowest frames scrolling the list.
TARN_BINARY=$PWD/$build/cmake/tarn run_bench node bench/ui-history-stepping.mjs

# The Files view on 100,000 files: opening it to the painted tree against `list_tree` alone.
TARN_BINARY=$PWD/$build/cmake/tarn run_bench node bench/ui-files.mjs

# The desktop window idle on a repository with the ambient background moving and still (the
# program's and WebKit's CPU, in an X server of its own), and the settings dialog from the input
# to its painted frame in Chromium.
TARN_BINARY=$PWD/$build/cmake/tarn run_bench scripts/with-desktop-session.sh node bench/ui-ambient.mjs

# The palette: Ctrl+K to its painted rows, against one frame of the idle page.
TARN_BINARY=$PWD/$build/cmake/tarn run_bench node bench/ui-palette.mjs

# Whole runs of `tarn call` against the Git command each answers for (app_version against
# `git --version`, get_status on the bench repository against its status command), alternated.
"$build/cmake/cli_start_bench" --benchmark_counters_tabular=true

exit "$missed"
