// `tarn call` as a whole process against the Git command it answers for, each started the same
// way and alternated in one run: what the program adds to Git is loading itself and its
// libraries, the command table, the worker that runs the body, and writing the JSON answer.
//
//   Start/app_version  `tarn call app_version` against `git --version`      (target: 3x)
//   Start/get_status   `tarn call get_status` on the bench repository
//                      against the status command the core runs             (target: 1.10x)
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "git/runner.h"
#include "git/status.h"
#include "platform/child_process.h"

namespace {

namespace fs = std::filesystem;
using tarn::platform::ChildExit;
namespace git = tarn::git;
namespace platform = tarn::platform;

std::string tarn_binary() { return platform::get_env("TARN_BINARY").value_or(TARN_BINARY); }

std::string bench_repo() {
  return fs::absolute(platform::get_env("TARN_BENCH_REPO").value_or("build/bench-repo")).string();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

using Run = std::function<git::RawRun()>;

// One process from start to exit, its output read through pipes: wall seconds, or -1 when it
// could not be started or did not exit with 0.
double seconds_of(const Run& run) {
  const auto start = std::chrono::steady_clock::now();
  const auto result = run();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto* exit = std::get_if<ChildExit>(&result);
  return exit && exit->code == 0 ? wall : -1;
}

// Counters: the median wall times of each side, and `ratio`, the median of the program's
// times over the median of Git's.
void compare_starts(benchmark::State& state, const Run& tarn_side, const Run& git_side, double target) {
  if (seconds_of(tarn_side) < 0 || seconds_of(git_side) < 0) {
    state.SkipWithError("a command failed: build the program (make build) and the bench repository");
    return;
  }
  std::vector<double> tarn_times, git_times;
  for (auto _ : state) {
    double t, g;
    if (tarn_times.size() % 2) {
      g = seconds_of(git_side);
      t = seconds_of(tarn_side);
    } else {
      t = seconds_of(tarn_side);
      g = seconds_of(git_side);
    }
    if (t < 0 || g < 0) {
      state.SkipWithError("a command failed during the run");
      return;
    }
    tarn_times.push_back(t), git_times.push_back(g);
  }
  const double tarn_ms = median(tarn_times) * 1e3, git_ms = median(git_times) * 1e3;
  state.counters["tarn_ms"] = tarn_ms;
  state.counters["git_ms"] = git_ms;
  state.counters["ratio"] = tarn_ms / git_ms;
  state.counters["target"] = target;
}

git::RawRun run_tarn(std::vector<std::string> args) {
  platform::ChildSpec spec;
  spec.program = tarn_binary();
  spec.args = std::move(args);
  return platform::run_child(spec);
}

void AppVersion(benchmark::State& state) {
  platform::ChildSpec git_version;
  git_version.program = "git";
  git_version.args = {"--version"};
  compare_starts(
      state, [] { return run_tarn({"call", "app_version"}); }, [&] { return platform::run_child(git_version); }, 3.0);
}

void GetStatus(benchmark::State& state) {
  const auto repo = bench_repo();
  if (!fs::exists(fs::path(repo) / ".git")) {
    state.SkipWithError(("no bench repository at " + repo + ": run bench/make-bench-repo.sh").c_str());
    return;
  }
  // The very command line and environment the core gives Git for this command.
  const auto command = git::direct_git(repo);
  const auto args = std::string(R"({"path":)") + nlohmann::json(repo).dump() + "}";
  compare_starts(
      state, [&] { return run_tarn({"call", "get_status", args}); },
      [&] { return git::run_git_raw(command, git::status_args()); }, 1.10);
}

BENCHMARK(AppVersion)->Name("Start/app_version")->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetStatus)->Name("Start/get_status")->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
