#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tarn::test {

// A named pipe at `path`, for a program the test starts to send one message through: the
// test then waits for the message itself instead of looking for a file again and again. A
// writer blocks until the test reads, so one started by a program the test waits for must not
// hold that program's output open meanwhile (`exec >/dev/null 2>&1` in a script).
class NamedPipe {
 public:
  explicit NamedPipe(std::string path);
  const std::string& path() const { return path_; }

  // What the first writer sent, once it closed its end; nothing when no writer finished
  // within `limit`.
  std::optional<std::string> read_message(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  std::string path_;
};

}  // namespace tarn::test
