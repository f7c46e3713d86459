#include "support/named_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tarn::test {

NamedPipe::NamedPipe(std::string path) : path_(std::move(path)) {
  if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + path_);
}

std::optional<std::string> NamedPipe::read_message(std::chrono::milliseconds limit) const {
  // Opened without waiting for a writer. Until one has opened its end, Linux reports neither
  // data nor a hang-up, so the poll below waits for the writer too.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string message;
  std::optional<std::string> result;
  while (!result) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wanted{fd, POLLIN, 0};
    if (::poll(&wanted, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (!(wanted.revents & (POLLIN | POLLHUP))) continue;
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) message.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0) result = message;  // the writer closed its end
    else if (errno != EAGAIN && errno != EINTR) break;
  }
  ::close(fd);
  return result;
}

}  // namespace tarn::test
