// Reading commands against the bench repository (bench/make-bench-repo.sh): each command's whole
// body (run Git, parse, build the JSON text) next to running the same Git command and reading
// its output, interleaved in one run, with and without a commit-graph file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/answer.h"
#include "git/branch_list.h"
#include "git/log.h"
#include "git/runner.h"
#include "git/status.h"

namespace {

namespace fs = std::filesystem;
using tarn::Outcome;
namespace git = tarn::git;

constexpr std::uint32_t kLogLimit = 2000;

std::string bench_repo() {
  const char* from_env = std::getenv("TARN_BENCH_REPO");
  return fs::absolute(from_env ? from_env : "build/bench-repo").string();
}

// Writes the commit-graph file once and keeps a copy beside it, so that each variant can put it
// in place or take it away without writing it again.
bool set_commit_graph(const std::string& repo, bool present, std::string& why) {
  const fs::path info = fs::path(repo) / ".git/objects/info";
  const fs::path graph = info / "commit-graph", kept = info / "commit-graph.bench-kept";
  std::error_code ec;
  if (!fs::exists(kept)) {
    auto run = git::run_git(git::plain_git(repo), {"commit-graph", "write", "--reachable"});
    if (!run) {
      why = "commit-graph write failed: " + run.error();
      return false;
    }
    fs::copy_file(graph, kept, fs::copy_options::overwrite_existing, ec);
  }
  if (present && !fs::exists(graph)) fs::copy_file(kept, graph, ec);
  if (!present) fs::remove(graph, ec);
  fs::remove_all(info / "commit-graphs", ec);
  if (ec) why = "could not set up the commit-graph file: " + ec.message();
  return !ec;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What one run costs: wall time, processor time of this thread (starting Git, reading its
// output, and in the body parsing and writing the answer), and processor time of the Git
// process. On a busy machine the wall time swings with the other load; processor time less.
struct Cost {
  double wall = 0;
  double own_cpu = 0;
  double git_cpu = 0;
  double cpu() const { return own_cpu + git_cpu; }
};

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Cost cost_of(const std::function<void()>& work) {
  const double own_before = thread_cpu_seconds(), git_before = children_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {wall, thread_cpu_seconds() - own_before, children_cpu_seconds() - git_before};
}

// One benchmark iteration runs both sides back to back, in alternating order so that neither
// always finds the caches warmed by the other, and gives one ratio; pairing keeps the ratios
// steady while the load of the machine changes. Counters: medians of the wall times, the
// median ratio of wall times (`ratio`) and of processor times (`cpu_ratio`), and how much
// more processor time the body spends in this process than reading Git's output does
// (`own_extra_ms`: parsing, checking the text, writing the JSON).
void compare_with_git(benchmark::State& state, bool commit_graph, const std::vector<std::string>& args,
                      const std::function<Outcome(const std::string&)>& body) {
  const auto repo = bench_repo();
  if (!fs::exists(fs::path(repo) / ".git")) {
    state.SkipWithError(("no bench repository at " + repo + ": run bench/make-bench-repo.sh").c_str());
    return;
  }
  std::string why;
  if (!set_commit_graph(repo, commit_graph, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const auto command = git::direct_git(repo);
  std::size_t answer_size = 0;
  bool failed = false;
  auto run_git_side = [&] { benchmark::DoNotOptimize(git::run_git_raw(command, args)); };
  auto run_body_side = [&] {
    const Outcome outcome = body(repo);
    // The text the face sends: written by the body already, or serialised from the value now.
    answer_size = outcome.json_text ? outcome.json_text->size() : outcome.dump().size();
    failed = failed || !outcome.ok;
  };
  run_git_side();
  run_body_side();
  if (failed) {
    state.SkipWithError("the command failed on the bench repository");
    return;
  }

  std::vector<double> git_wall, body_wall, wall_ratios, cpu_ratios, git_own, body_own;
  for (auto _ : state) {
    Cost g, b;
    if (wall_ratios.size() % 2) {
      b = cost_of(run_body_side);
      g = cost_of(run_git_side);
    } else {
      g = cost_of(run_git_side);
      b = cost_of(run_body_side);
    }
    git_wall.push_back(g.wall), body_wall.push_back(b.wall);
    wall_ratios.push_back(b.wall / g.wall);
    cpu_ratios.push_back(b.cpu() / g.cpu());
    git_own.push_back(g.own_cpu), body_own.push_back(b.own_cpu);
  }
  state.counters["git_ms"] = median(git_wall) * 1e3;
  state.counters["body_ms"] = median(body_wall) * 1e3;
  state.counters["ratio"] = median(wall_ratios);
  state.counters["cpu_ratio"] = median(cpu_ratios);
  state.counters["own_extra_ms"] = (median(body_own) - median(git_own)) * 1e3;
  state.counters["answer_kb"] = static_cast<double>(answer_size) / 1024;
}

void register_ratio_benches() {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<Outcome(const std::string&)> body;
    int iterations;
  };
  const std::vector<Case> cases = {
      // Each body as its command runs it: the domain's read, turned into the page's answer.
      {"get_log", git::log_args(kLogLimit),
       [](const std::string& r) { return answer_json_text(git::read_log_json_text(r, kLogLimit)); }, 60},
      {"get_status", git::status_args(), [](const std::string& r) { return answer(git::read_status(r)); }, 20},
      {"get_branches", git::branches_args(), [](const std::string& r) { return answer(git::read_branches(r)); }, 20},
  };
  for (const auto& c : cases) {
    for (bool graph : {true, false}) {
      const std::string name = std::string("Ratio/") + c.name + (graph ? "/commit_graph" : "/no_commit_graph");
      benchmark::RegisterBenchmark(name.c_str(), [c, graph](benchmark::State& s) { compare_with_git(s, graph, c.args, c.body); })
          ->Iterations(c.iterations)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
}

const bool registered = (register_ratio_benches(), true);

// The log answer without the process: the captured output of a 2000-commit log, parsed and
// written as JSON text.
std::string captured_log_output() {
  static const std::string output = [] {
    auto out = git::run_git(git::direct_git(bench_repo()), git::log_args(kLogLimit));
    return out ? *out : std::string();
  }();
  return output;
}

void LogParseAndSerialise(benchmark::State& state) {
  const auto output = captured_log_output();
  if (output.empty()) {
    state.SkipWithError("no log output: run bench/make-bench-repo.sh");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(git::log_json_text(output));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(LogParseAndSerialise)->Unit(benchmark::kMillisecond);


}  // namespace
