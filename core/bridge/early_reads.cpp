#include "bridge/early_reads.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "git/repository.h"
#include "git/repository_stamp.h"
#include "platform/start_trace.h"

namespace tarn {
namespace {

// The reads the interface sends together when it opens a repository, by the top folder.
constexpr std::uint32_t kFirstLogLimit = 2000;

nlohmann::json folder_args(const std::string& folder) { return {{"path", folder}}; }

std::vector<CommandCall> first_history_reads(const std::string& top) {
  return {
      {"get_log", {{"path", top}, {"limit", kFirstLogLimit}}, {}},
      {"get_branches", folder_args(top), {}},
      {"get_status", folder_args(top), {}},
      {"repo_operation", folder_args(top), {}},
  };
}

// Equal for two calls with the same command and arguments, whatever the order of the keys.
std::string call_key(const CommandCall& call) { return call.name + '\n' + call.args.dump(); }

std::optional<git::RepositoryStamp> stamp_of(const std::string& top) {
  auto git_dir = git::git_dir_of(top);
  if (!git_dir) return std::nullopt;
  return git::stamp_repository(*git_dir);
}

}  // namespace

struct EarlyReads::State {
  struct Read {
    std::optional<Outcome> outcome;
    Clock::time_point finished;
    std::vector<OutcomeCallback> waiting;
    bool answered = false;
  };

  std::mutex mutex;
  std::map<std::string, Read> reads;
  bool dropped = false;
  std::string top;  // empty until open_repo answered with one; calls about it drop the reads
  std::optional<git::RepositoryStamp> stamp;  // taken before the reads began
  std::optional<std::string> opened;  // the folder the page should open
  std::vector<std::function<void(const std::string&)>> waiting_for_open;

  void finish(const std::string& key, Outcome outcome) {
    std::vector<OutcomeCallback> callbacks;
    platform::mark_start_phase(("early-read " + key.substr(0, key.find('\n'))).c_str());
    {
      std::lock_guard lock(mutex);
      auto& read = reads[key];
      read.outcome = outcome;
      read.finished = Clock::now();
      callbacks.swap(read.waiting);
    }
    for (auto& callback : callbacks) callback(outcome);
  }
};

EarlyReads::EarlyReads(const Dispatcher& dispatcher, std::string folder) : state_(std::make_shared<State>()) {
  const CommandCall open{"open_repo", folder_args(folder), {}};
  const std::string open_key = call_key(open);
  {
    std::lock_guard lock(state_->mutex);
    state_->reads[open_key];
  }
  auto state = state_;
  const Dispatcher* shared_dispatcher = &dispatcher;
  dispatcher.dispatch(open, [state, shared_dispatcher, folder, open_key](Outcome outcome) {
    std::string top;
    if (outcome.ok && outcome.value.is_object() && outcome.value.contains("path") && outcome.value["path"].is_string())
      top = outcome.value["path"].get<std::string>();
    std::vector<CommandCall> reads;
    // The page opens the top folder it is given; opening it says what opening the folder said.
    std::optional<std::string> top_open_key;
    std::vector<std::function<void(const std::string&)>> waiting;
    std::string opened = top.empty() ? folder : top;
    if (!top.empty()) {
      auto stamp = stamp_of(top);
      std::lock_guard lock(state->mutex);
      state->top = top;
      state->stamp = std::move(stamp);
      if (state->stamp && !state->dropped) {
        reads = first_history_reads(top);
        for (const auto& read : reads) state->reads[call_key(read)];
        if (top != folder) {
          top_open_key = call_key({"open_repo", folder_args(top), {}});
          state->reads[*top_open_key];
        }
      }
    }
    {
      std::lock_guard lock(state->mutex);
      state->opened = opened;
      waiting.swap(state->waiting_for_open);
    }
    if (top_open_key) state->finish(*top_open_key, outcome);
    state->finish(open_key, std::move(outcome));
    for (const auto& read : reads) {
      const std::string key = call_key(read);
      shared_dispatcher->dispatch(read, [state, key](Outcome result) { state->finish(key, std::move(result)); });
    }
    for (auto& done : waiting) done(opened);
  });
}

void EarlyReads::when_opened(std::function<void(const std::string&)> done) {
  std::optional<std::string> opened;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->opened) {
      state_->waiting_for_open.push_back(std::move(done));
      return;
    }
    opened = state_->opened;
  }
  done(*opened);
}

bool EarlyReads::finished() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->opened) return false;
  for (const auto& [key, read] : state_->reads)
    if (!read.outcome) return false;
  return true;
}

bool EarlyReads::answer(const CommandCall& call, OutcomeCallback& done) {
  std::optional<Outcome> ready;
  std::optional<git::RepositoryStamp> started_with;
  std::string top;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->dropped) return false;
    const auto it = state_->reads.find(call_key(call));
    if (it == state_->reads.end()) {
      // Anything else the page asks about this repository may change it; from then on it
      // reads afresh.
      const auto path = call.args.find("path");
      if (path != call.args.end() && path->is_string() && *path == state_->top) {
        state_->dropped = true;
        state_->reads.clear();
      }
      return false;
    }
    auto& read = it->second;
    platform::mark_start_phase(("page-asked " + call.name).c_str());
    if (read.answered) return false;
    read.answered = true;
    if (!read.outcome) {
      read.waiting.push_back(std::move(done));
      return true;
    }
    if (Clock::now() - read.finished > kFreshFor) return false;
    ready = read.outcome;
    started_with = state_->stamp;
    top = state_->top;
  }
  // A change Git made since the reads began (a commit from a terminal, say) makes them stale.
  if (!top.empty() && call.name != "open_repo" && started_with != stamp_of(top)) return false;
  done(std::move(*ready));
  return true;
}

}  // namespace tarn
