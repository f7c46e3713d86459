// list_tree on a large project against `git ls-files --cached --others --exclude-standard` on the
// same tree, in the same run: 100,000 tracked files and an ignored dependency folder of 50,000
// more. The tree is built under build/ on first use and kept.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <variant>

#include "bridge/dispatcher.h"
#include "files/tree_walk.h"
#include "git/runner.h"
#include "platform/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string bench_data_folder() {
  if (auto env = tarn::platform::get_env("TARN_BENCH_DATA")) return *env;
  return (fs::read_symlink("/proc/self/exe").parent_path() / "bench-data").string();
}

void git_or_throw(const std::string& repo, const std::vector<std::string>& args) {
  auto run = tarn::git::run_git(tarn::git::plain_git(repo), args);
  if (!run.ok()) throw std::runtime_error("git " + args.front() + ": " + run.error());
}

void write_small(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// 100 x 10 x 10 folders of 10 files each, committed; node_modules with 1,000 packages of 5
// folders of 10 files, ignored.
std::string ensure_tree() {
  const fs::path root = fs::path(bench_data_folder()) / "files-tree";
  const fs::path ready = fs::path(bench_data_folder()) / "files-tree.ready";
  if (fs::exists(ready)) return root.string();
  fs::remove_all(root);
  fs::create_directories(root);
  git_or_throw(root, {"init", "-q"});
  write_small(root / ".gitignore", "node_modules/\n*.log\n/build/\n");
  for (int a = 0; a < 100; ++a)
    for (int b = 0; b < 10; ++b)
      for (int c = 0; c < 10; ++c) {
        const fs::path dir = root / ("src" + std::to_string(a)) / ("mod" + std::to_string(b)) / ("part" + std::to_string(c));
        fs::create_directories(dir);
        for (int f = 0; f < 10; ++f) write_small(dir / ("file" + std::to_string(f) + ".c"), "int x;\n");
      }
  for (int p = 0; p < 1000; ++p)
    for (int d = 0; d < 5; ++d) {
      const fs::path dir = root / "node_modules" / ("pkg" + std::to_string(p)) / ("lib" + std::to_string(d));
      fs::create_directories(dir);
      for (int f = 0; f < 10; ++f) write_small(dir / ("index" + std::to_string(f) + ".js"), "module.exports = 1;\n");
    }
  git_or_throw(root, {"add", "-A"});
  git_or_throw(root, {"-c", "user.name=Bench", "-c", "user.email=bench@example.com", "commit", "-q", "-m", "tree"});
  write_small(ready, "");
  return root.string();
}

long proc_status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_ListTreeAgainstGitLsFiles(benchmark::State& state) {
  const std::string root = ensure_tree();
  tarn::Dispatcher d;
  tarn::register_all_commands(d);
  const nlohmann::json args = {{"path", root}};
  const std::vector<std::string> git_args = {"ls-files", "--cached", "--others", "--exclude-standard"};

  // Peak memory of one walk, measured on the first one: the kernel's high-water mark is reset
  // first, and the resident size before the call is the baseline.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long before_kib = proc_status_kib("VmRSS:");
  std::size_t entries = d.call("list_tree", args).value.size();
  const long peak_kib = proc_status_kib("VmHWM:") - before_kib;
  tarn::git::run_git_raw(tarn::git::plain_git(root), git_args);  // warm the caches alike

  double ours = 0, git = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto git_run = tarn::git::run_git_raw(tarn::git::plain_git(root), git_args);
    git += seconds_since(start);
    if (!std::holds_alternative<tarn::platform::ChildExit>(git_run)) state.SkipWithError("git did not start");

    start = Clock::now();
    auto outcome = d.call("list_tree", args);
    const double took = seconds_since(start);
    ours += took;
    state.SetIterationTime(took);
    entries = outcome.value.size();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["list_tree_ms"] = ours / n * 1000;
  state.counters["git_ls_files_ms"] = git / n * 1000;
  state.counters["ratio"] = ours / git;  // bar: at most 0.8
  state.counters["walk_peak_MiB"] = peak_kib / 1024.0;
}
BENCHMARK(BM_ListTreeAgainstGitLsFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The tree holds 111,101 listable entries, so list_tree stops before its end; this is the same
// work (walk and JSON, on a thread of its own like a command body) without the cap.
void BM_WholeWalkAgainstGitLsFiles(benchmark::State& state) {
  const std::string root = ensure_tree();
  const std::vector<std::string> git_args = {"ls-files", "--cached", "--others", "--exclude-standard"};
  double ours = 0, git = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    tarn::git::run_git_raw(tarn::git::plain_git(root), git_args);
    git += seconds_since(start);

    start = Clock::now();
    auto json = std::async(std::launch::async, [&] {
                  auto walked = tarn::files::walk_project_tree(root, SIZE_MAX);
                  return tarn::files::tree_to_json(std::move(walked.value()));
                }).get();
    const double took = seconds_since(start);
    ours += took;
    state.SetIterationTime(took);
    entries = json.size();
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["walk_ms"] = ours / static_cast<double>(state.iterations()) * 1000;
  state.counters["git_ls_files_ms"] = git / static_cast<double>(state.iterations()) * 1000;
  state.counters["ratio"] = ours / git;
}
BENCHMARK(BM_WholeWalkAgainstGitLsFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
