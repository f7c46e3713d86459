/*
 * Starts the built binary as `tarn serve --port 0` with its standard output on a pipe, then reads
 * the first line it prints to learn its port and percent-encoded key. Problems go into failure_
 * instead of being thrown. Later calls reach the process by port and key (keyed_call,
 * channel_port) or by pid through /proc. The destructor reports a child that ended on its own as a
 * test failure; otherwise it sends SIGTERM and sends SIGKILL if the process has not exited within
 * ten seconds.
 */
#include "support/served_tarn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace tarn::test {

namespace {

// Turns each %XX into the byte with that hex value and copies other characters unchanged, so
// "a%2Bb" becomes "a+b".
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The first line the child writes, waiting up to `milliseconds`.
std::string first_line(int fd, int milliseconds) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // Stops at the first newline, at end of stream or at the deadline; a partial line is returned as
  // read.
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[256];
    const ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n <= 0) break;
    line.append(chunk, static_cast<std::size_t>(n));
  }
  return line.substr(0, line.find('\n'));
}

}  // namespace

ServedTarn::ServedTarn(const std::vector<std::pair<std::string, std::string>>& env) {
  int out[2];
  // O_CLOEXEC keeps both pipe ends out of the child; only the copy that dup2 puts on descriptor 1
  // reaches it.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    failure_ = "no pipe";
    return;
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  for (const auto& [name, value] : env) {
    // A variable in env replaces any inherited entry of the same name instead of appearing twice.
    std::erase_if(environment, [&name](const std::string& entry) { return entry.starts_with(name + "="); });
    environment.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = TARN_BINARY, serve = "serve", port_flag = "--port", zero = "0";
  char* argv[] = {program.data(), serve.data(), port_flag.data(), zero.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(out[0]);
    failure_ = "could not start " + program;
    return;
  }
  const std::string address = first_line(out[0], 30'000);
  ::close(out[0]);
  // http://127.0.0.1:<port>/#key=<key>
  const std::string prefix = "http://127.0.0.1:";
  const auto slash = address.find("/#key=");
  if (!address.starts_with(prefix) || slash == std::string::npos) {
    failure_ = "unexpected first line: " + address;
    return;
  }
  port_ = std::stoi(address.substr(prefix.size(), slash - prefix.size()));
  key_ = percent_decode(std::string_view(address).substr(slash + 6));
}

ServedTarn::~ServedTarn() {
  if (pid_ <= 0) return;
  int status = 0;
  // A child that has already exited is reaped here and reported as a failure, and no signal is
  // sent.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    ADD_FAILURE() << "tarn serve ended before the test did: "
                  << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                          : "exit status " + std::to_string(WEXITSTATUS(status)));
    return;
  }
  // A pidfd becomes readable when the process exits, so the poll waits for the exit with a
  // timeout; when no pidfd opens, SIGKILL follows SIGTERM at once.
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  ::kill(pid_, SIGTERM);
  pollfd wait{exited, POLLIN, 0};
  if (exited < 0 || ::poll(&wait, 1, 10'000) <= 0) ::kill(pid_, SIGKILL);
  if (exited >= 0) ::close(exited);
  ::waitpid(pid_, &status, 0);
}

int ServedTarn::channel_port() const {
  RawConnection connection(port_);
  connection.send(keyed_call(*this, R"({"op":"channel"})", "/api/shell"));
  const auto answer = nlohmann::json::parse(answer_body(connection.read_to_end()), nullptr, false);
  // Parsing runs without exceptions, so text that is not JSON, or an answer without an object
  // "value", gives 0.
  if (!answer.is_object() || !answer.contains("value") || !answer["value"].is_object()) return 0;
  return answer["value"].value("port", 0);
}

long ServedTarn::status_kib(std::string_view field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // strtol skips the spaces after "Field:", so "VmRSS:   1234 kB" gives 1234.
    if (line.starts_with(std::string(field) + ":")) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

std::size_t ServedTarn::thread_count() const {
  std::size_t count = 0;
  std::error_code failed;
  // Counts one entry per thread under /proc/<pid>/task; when the folder cannot be opened, the
  // error code is set and the count stays 0.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", failed)) {
    (void)entry;
    ++count;
  }
  return count;
}

std::string keyed_call(const ServedTarn& tarn, std::string_view body, std::string_view path) {
  return "POST " + std::string(path) + " HTTP/1.1\r\nHost: " + tarn.host() +
         "\r\nContent-Type: application/json\r\nX-Tarn-Key: " + tarn.key() +
         "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace tarn::test
