#pragma once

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

// Finds an executable file named `name` in the folders of `search_path` (":"-separated).
std::optional<std::string> find_program(std::string_view name, std::string_view search_path);

// The value of an environment variable of this process.
std::optional<std::string> get_env(const char* name);

}  // namespace tarn::platform
