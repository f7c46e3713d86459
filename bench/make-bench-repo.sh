#!/usr/bin/env bash
# Builds the repository the reading benchmarks run against: a long history with long-lived
# branches and merges, many branches with upstreams, tags, a large tree and a dirty working
# tree. Deterministic: the same script gives the same commits.
#
#   bench/make-bench-repo.sh [folder]     (default: build/bench-repo)
set -euo pipefail

target=${1:-build/bench-repo}
commits=${BENCH_COMMITS:-20000}   # on the five long-lived branches, merges included
files=${BENCH_FILES:-50000}       # tracked files
topics=${BENCH_TOPICS:-500}       # topic branches, each with an upstream
tags=${BENCH_TAGS:-100}

rm -rf "$target.tmp"
mkdir -p "$target.tmp"
git init -q -b main "$target.tmp"

export GIT_CONFIG_NOSYSTEM=1 LC_ALL=C
git_in() { git -C "$target.tmp" -c user.name=Bench -c user.email=bench@example.com "$@"; }

# The stream for `git fast-import`: blobs inline, one mark per commit.
awk -v commits="$commits" -v files="$files" -v topics="$topics" -v tags="$tags" '
function path_of(n) { return sprintf("src/d%03d/f%05d.txt", n % 250, n) }
function ident(kind, n) {
  return sprintf("%s Dev %d <dev%d@example.com> %d +0000", kind, n % 23, n % 23, when)
}
function commit(ref, parent, other, message, file, content) {
  mark++; when += 60
  printf "commit %s\nmark :%d\n%s\n%s\n", ref, mark, ident("author", mark), ident("committer", mark + 1)
  printf "data %d\n%s\n", length(message), message
  if (parent) printf "from :%d\n", parent
  if (other) printf "merge :%d\n", other
  if (file != "") printf "M 100644 inline %s\ndata %d\n%s\n", file, length(content), content
  return mark
}
BEGIN {
  when = 1600000000; mark = 0
  # The root commit adds every file.
  mark++; when += 60
  printf "commit refs/heads/main\nmark :%d\n%s\n%s\ndata 12\nInitial tree\n", mark, ident("author", 0), ident("committer", 0)
  for (n = 0; n < files; n++) {
    content = sprintf("file %d\nline two\nline three\n", n)
    printf "M 100644 inline %s\ndata %d\n%s\n", path_of(n), length(content), content
  }
  split("main develop release feature-a feature-b", lines, " ")
  for (b = 1; b <= 5; b++) last[b] = 1
  for (i = 1; i < commits; i++) {
    b = (i % 7 < 3) ? 1 : 2 + (i % 4)
    ref = "refs/heads/" lines[b]
    if (b > 1 && i % 53 == 0) {
      # A long-lived branch is merged into main, and main back into it now and then.
      last[1] = commit("refs/heads/main", last[1], last[b], "Merge branch " lines[b] " into main", "", "")
      if (i % 3 == 0) last[b] = commit(ref, last[b], last[1], "Merge branch main into " lines[b], "", "")
      continue
    }
    n = (i * 7919) % files
    last[b] = commit(ref, last[b], 0, sprintf("Change %d on %s: adjust %s", i, lines[b], path_of(n)), path_of(n), sprintf("file %d\nrevision %d\n", n, i))
  }
  # Topic branches off commits of the history, with their upstreams: even ones one ahead, odd ones one behind.
  for (k = 0; k < topics; k++) {
    ref = sprintf("refs/heads/topic/%03d", k)
    base = last[1] - k * 13; if (base < 2) base = 2
    t1 = commit(ref, base, 0, sprintf("Topic %d: first step", k), sprintf("topics/t%03d.txt", k), "one\n")
    t2 = commit(ref, t1, 0, sprintf("Topic %d: second step", k), sprintf("topics/t%03d.txt", k), "two\n")
    remote = sprintf("refs/remotes/origin/topic/%03d", k)
    if (k % 2 == 0) printf "reset %s\nfrom :%d\n\n", remote, t1
    else commit(remote, t2, 0, sprintf("Topic %d: third step from a colleague", k), sprintf("topics/t%03d.txt", k), "three\n")
  }
  for (b = 1; b <= 5; b++) printf "reset refs/remotes/origin/%s\nfrom :%d\n\n", lines[b], last[b]
  # Tags: half lightweight, half annotated.
  for (t = 0; t < tags; t++) {
    at = 2 + int(t * (last[1] - 2) / tags)
    if (t % 2 == 0) printf "reset refs/tags/v1.%d\nfrom :%d\n\n", t, at
    else {
      when += 60
      printf "tag v2.%d\nfrom :%d\ntagger Release Bot <bot@example.com> %d +0000\ndata 8\nRelease\n\n", t, at, when
    }
  }
}' | git_in fast-import --quiet

git_in symbolic-ref refs/remotes/origin/HEAD refs/remotes/origin/main
{
  printf '[remote "origin"]\n\turl = https://example.invalid/bench.git\n\tfetch = +refs/heads/*:refs/remotes/origin/*\n'
  for name in main develop release feature-a feature-b; do
    printf '[branch "%s"]\n\tremote = origin\n\tmerge = refs/heads/%s\n' "$name" "$name"
  done
  for ((k = 0; k < topics; k++)); do
    printf '[branch "topic/%03d"]\n\tremote = origin\n\tmerge = refs/heads/topic/%03d\n' "$k" "$k"
  done
} >>"$target.tmp/.git/config"

git_in reset -q --hard main

# A dirty working tree: edits, staged edits edited again, deletions, a staged rename and new files.
cd "$target.tmp"
staged=()
for ((n = 0; n < 300; n++)); do
  path=$(printf 'src/d%03d/f%05d.txt' $((n * 37 % 250)) $((n * 37)))
  echo "edited $n" >>"$path"
  if ((n % 5 == 0)); then staged+=("$path"); fi
done
git add -- "${staged[@]}"
for path in "${staged[@]}"; do echo "edited again" >>"$path"; done
for ((n = 0; n < 40; n++)); do rm -f "$(printf 'src/d%03d/f%05d.txt' $(((n * 41 + 20000) % 250)) $((n * 41 + 20000)))"; done
git mv src/d001/f00001.txt src/d001/renamed-00001.txt
mkdir -p notes/new
for ((n = 0; n < 120; n++)); do echo "note $n" >"notes/new/note-$n.md"; done
cd - >/dev/null

rm -rf "$target"
mv "$target.tmp" "$target"
echo "Bench repository ready: $target ($(git -C "$target" rev-list --all --count) commits," \
  "$(git -C "$target" for-each-ref | wc -l) refs, $(git -C "$target" ls-files | wc -l) tracked files," \
  "$(git -C "$target" status --porcelain | wc -l) changes)"
