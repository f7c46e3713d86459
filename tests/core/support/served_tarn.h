#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/raw_connection.h"

namespace tarn::test {

// The built program's `tarn serve` on a free loopback port, stopped when the object goes.
class ServedTarn {
 public:
  // `env`: variables set for the program on top of this process's own.
  explicit ServedTarn(const std::vector<std::pair<std::string, std::string>>& env = {});
  ~ServedTarn();
  ServedTarn(const ServedTarn&) = delete;
  ServedTarn& operator=(const ServedTarn&) = delete;

  // Whether it printed its address; empty when it did, otherwise what went wrong.
  const std::string& failure() const { return failure_; }
  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  const std::string& key() const { return key_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  // The port of the bridge's WebSocket, as the page asks for it; 0 when there is none.
  int channel_port() const;

  // A field of /proc/<pid>/status in KiB, such as "VmRSS" or "VmHWM"; -1 when it cannot be read.
  long status_kib(std::string_view field) const;
  // The number of the program's threads.
  std::size_t thread_count() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string key_;
  std::string failure_;
};

// A keyed call as the page sends it by HTTP, asking for the connection to end after the answer.
std::string keyed_call(const ServedTarn& tarn, std::string_view body, std::string_view path = "/api/invoke");

}  // namespace tarn::test
