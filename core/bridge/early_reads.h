#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bridge/dispatcher.h"

namespace tarn {

// The reads of a repository's first History, started as soon as the program knows the folder
// it was started with, so that Git works while the window and its page start. The page's first
// identical calls are answered from these results when they are still fresh; every other call
// goes to the dispatcher as usual.
class EarlyReads {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a finished read may wait for the page's call.
  static constexpr std::chrono::seconds kFreshFor{10};

  // Starts `open_repo` for the folder at once and, once it names the repository's top folder,
  // the log, branch, status and operation reads for that folder, each as the page asks for it.
  EarlyReads(const Dispatcher& dispatcher, std::string folder);

  // The folder the page should open, handed to `done` once `open_repo` answered (at once when it
  // has): the repository's top folder when the folder is inside one, else the folder as given.
  // `done` may run on a worker.
  void when_opened(std::function<void(const std::string&)> done);

  // Answers the call from an early read when one has the same command and arguments, has not
  // answered before, finished no longer than `kFreshFor` ago and finds the repository's Git
  // files as they were when it started; one still running answers when it ends. Returns false
  // (the caller dispatches) otherwise. The first call that is not one of these reads drops what
  // is kept.
  bool answer(const CommandCall& call, OutcomeCallback& done);

  // Whether `open_repo` and the reads it led to have all finished.
  bool finished() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tarn
