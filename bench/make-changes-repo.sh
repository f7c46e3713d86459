#!/usr/bin/env bash
# Builds the repository the Changes view benchmark runs against: a short history over 6,000
# tracked files and a working tree with 5,000 changes (3,000 edits, 1,000 deletions and 1,000
# new files), none of them staged. Deterministic; the benchmark works on a copy of it.
#
#   bench/make-changes-repo.sh [folder]     (default: build/bench-changes-repo)
set -euo pipefail

target=${1:-build/bench-changes-repo}
edited=${BENCH_EDITED:-3000}
deleted=${BENCH_DELETED:-1000}
added=${BENCH_ADDED:-1000}
tracked=$((edited + deleted + 2000))

rm -rf "$target.tmp"
mkdir -p "$target.tmp"
git init -q -b main "$target.tmp"

export GIT_CONFIG_NOSYSTEM=1 LC_ALL=C
git_in() { git -C "$target.tmp" -c user.name=Bench -c user.email=bench@example.com "$@"; }
git_in config user.name Bench
git_in config user.email bench@example.com

# Two commits: every file, then a small change, in one fast-import stream.
awk -v files="$tracked" '
function path_of(n) { return sprintf("src/m%02d/file-%05d.txt", n % 40, n) }
BEGIN {
  message = "Initial tree\n"
  printf "commit refs/heads/main\nmark :1\ncommitter Bench <bench@example.com> 1600000000 +0000\ndata %d\n%s", length(message), message
  for (n = 0; n < files; n++) {
    content = sprintf("file %d\nline two\nline three\n", n)
    printf "M 100644 inline %s\ndata %d\n%s\n", path_of(n), length(content), content
  }
  message = "Second step\n"
  printf "commit refs/heads/main\nmark :2\ncommitter Bench <bench@example.com> 1600000060 +0000\ndata %d\n%sfrom :1\n", length(message), message
  content = "Bench\n"
  printf "M 100644 inline README.md\ndata %d\n%s\n", length(content), content
}' | git_in fast-import --quiet
git_in reset -q --hard main

cd "$target.tmp"
mkdir -p new
awk -v edited="$edited" -v deleted="$deleted" -v added="$added" '
function path_of(n) { return sprintf("src/m%02d/file-%05d.txt", n % 40, n) }
BEGIN {
  for (n = 0; n < edited; n++) { p = path_of(n); print "edited" >> p; close(p) }
  for (n = edited; n < edited + deleted; n++) print path_of(n) > "/dev/stderr"
  for (n = 0; n < added; n++) { p = sprintf("new/note-%05d.md", n); print "new " n > p; close(p) }
}' 2>&1 >/dev/null | xargs rm -f --
cd - >/dev/null

rm -rf "$target"
mv "$target.tmp" "$target"
echo "Changes bench repository ready: $target ($(git -C "$target" ls-files | wc -l) tracked files," \
  "$(git -C "$target" status --porcelain --untracked-files=all | wc -l) changes)"
