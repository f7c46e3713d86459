#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarn::platform {

// One child process to run to its end. Nothing goes through a shell.
struct ChildSpec {
  std::string program;            // a path, or a bare name looked up on `search_path`
  std::vector<std::string> args;  // the arguments after the program name
  // Environment changes on top of the inherited environment: a value sets, nullopt removes.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // The folder list (the PATH value) a bare program name is looked up on; the inherited
  // PATH when not given.
  std::optional<std::string> search_path;
  // Bytes written to standard input through a pipe, which is then closed; without them
  // standard input is the null device.
  std::optional<std::string> input;
  // Working folder of the child; the caller's own when not given.
  std::optional<std::string> working_folder;
};

struct ChildExit {
  int code = 0;  // exit code; -1 when the child was ended by a signal
  std::string out;
  std::string err;
};

// The operating system's description of why the child could not be started.
struct ChildStartError {
  std::string description;
};

// Starts the child, reads both output streams to their end without size or time limit,
// waits for it and returns its exit.
std::variant<ChildExit, ChildStartError> run_child(const ChildSpec& spec);

// Ends a child that run_child is running, from any thread.
class ChildStopper {
 public:
  // Sends the running child SIGTERM, which lets Git remove its lock and temporary files on the
  // way out; a child not started yet is never started. Asking twice does no more.
  void stop();
  bool stop_requested() const;

 private:
  friend struct ChildStopperAccess;
  mutable std::mutex mutex_;
  int pid_ = -1;  // the running child, -1 before it starts and once it is being waited for
  bool stop_requested_ = false;
};

// What the caller of run_child sees of the child while it runs.
struct ChildWatch {
  // Each piece of standard error as it arrives, called on the thread running the child. The
  // exit still holds all of it.
  std::function<void(std::string_view)> on_error_output;
  ChildStopper* stopper = nullptr;
};

// run_child, reporting standard error as it comes and ending the child when `watch.stopper`
// is told to. A child stopped before it started gives an exit with code -1 and no output.
std::variant<ChildExit, ChildStartError> run_child(const ChildSpec& spec, const ChildWatch& watch);

// Finds an executable file named `name` in the folders of `search_path` (":"-separated).
std::optional<std::string> find_program(std::string_view name, std::string_view search_path);

// The value of an environment variable of this process.
std::optional<std::string> get_env(const char* name);

}  // namespace tarn::platform
