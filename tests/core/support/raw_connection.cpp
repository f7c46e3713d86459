/*
 * Speaks HTTP over a bare loopback TCP socket. The constructor creates and connects the socket,
 * and send writes until every byte is out. The read helpers pull chunks through fill into buffer_.
 * read_answer cuts one answer at a time from buffer_ and keeps any extra bytes for its next call.
 * status_line and answer_body slice a text that read_answer or read_to_end returned.
 */
#include "support/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <utility>

namespace tarn::test {

bool connect_to_loopback(int socket, int port, int receive_timeout_ms) {
  if (socket < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  // Splits the milliseconds into seconds and microseconds, so 1500 gives {1, 500000}; the timeout
  // is set even when connect failed.
  timeval wait{receive_timeout_ms / 1000, (receive_timeout_ms % 1000) * 1000};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  return connected;
}

RawConnection::RawConnection(int port, int receive_timeout_ms)
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      connected_(connect_to_loopback(socket_, port, receive_timeout_ms)) {}

RawConnection::~RawConnection() {
  if (socket_ >= 0) ::close(socket_);
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE in
    // the test process.
    const ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Appends one recv to buffer_, and gives false on end of stream, on an error or when the receive
// timeout passes.
bool RawConnection::fill() {
  char chunk[64 * 1024];
  const ssize_t n = ::recv(socket_, chunk, sizeof(chunk), 0);
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::string RawConnection::read_to_end() {
  while (fill()) {
  }
  return std::exchange(buffer_, "");
}

bool RawConnection::ended_within(int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd wait{socket_, POLLIN, 0};
    // A poll that timed out or failed goes round again, and the deadline check above ends the
    // loop.
    if (::poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::recv(socket_, chunk, sizeof(chunk), MSG_DONTWAIT);
    // Zero bytes means an orderly close, and an error other than EAGAIN or EINTR means a reset;
    // data is dropped and the wait goes on.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
  }
}

std::string RawConnection::read_answer() {
  std::size_t end;
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (!fill()) return std::exchange(buffer_, "");
  }
  std::size_t length = 0;
  std::istringstream head(buffer_.substr(0, end));
  for (std::string line; std::getline(head, line);) {
    std::string name = line.substr(0, line.find(':'));
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "content-length") length = std::stoull(line.substr(line.find(':') + 1));
  }
  // Reads until the head, its blank line (4 bytes) and Content-Length bytes are all buffered; with
  // end 100 and length 20, that is 124 bytes.
  while (buffer_.size() < end + 4 + length) {
    if (!fill()) break;
  }
  // When the peer stopped early, the answer ends at what arrived; bytes past it stay in buffer_
  // for a later call.
  std::string answer = buffer_.substr(0, std::min(buffer_.size(), end + 4 + length));
  buffer_.erase(0, answer.size());
  return answer;
}

std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string answer_body(const std::string& answer) {
  const auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

void allow_descriptors(std::size_t count) {
  rlimit limit{};
  // Leaves the limit alone when it cannot be read or already reaches count; otherwise it raises
  // the soft limit, capped at the hard one.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= count) return;
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, count);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace tarn::test
