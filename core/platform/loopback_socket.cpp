#include "platform/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tarn::platform {

namespace {

// A peer that takes none of an answer's bytes for this long is given up.
constexpr int kSendStallSeconds = 10;
// After an accept fails for want of descriptors or memory, the next try waits this long at
// first, then twice as long each time up to the most.
constexpr std::chrono::milliseconds kFirstAcceptPause{10};
constexpr std::chrono::milliseconds kLongestAcceptPause{200};

Clock::rep now_ticks() { return Clock::now().time_since_epoch().count(); }

// Milliseconds for poll: the time left until `deadline`, rounded up, or -1 for none.
int wait_for_poll(Clock::time_point deadline) {
  if (deadline == kNoDeadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

enum class AcceptFailure { shut, passing, network };

// The next connection's socket, or why there is none.
int accept_next(int listener, AcceptFailure& failure) {
  const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (c >= 0) {
    // Answers are small and wanted at once.
    int yes = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    timeval stall{kSendStallSeconds, 0};
    ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof(stall));
    return c;
  }
  switch (errno) {
    case EINVAL:
    case EBADF:
    case ENOTSOCK:
      // What accept answers once the listener has been shut.
      failure = AcceptFailure::shut;
      break;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      failure = AcceptFailure::passing;
      break;
    default:
      // Interrupted, or an error of the connection being accepted, which Linux reports here.
      failure = AcceptFailure::network;
      break;
  }
  return -1;
}

}  // namespace

ServedConnection::ServedConnection(int socket) : socket_(socket), spare_since_(now_ticks()) {}

ServedConnection::~ServedConnection() { ::close(socket_); }

std::size_t ServedConnection::receive(char* buffer, std::size_t capacity, Clock::time_point deadline) {
  for (;;) {
    pollfd wait{socket_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, wait_for_poll(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    const ssize_t n = ::recv(socket_, buffer, capacity, MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return 0;
  }
}

bool ServedConnection::send(std::string_view bytes) {
  std::lock_guard lock(send_lock_);
  while (!bytes.empty()) {
    const ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Nothing may follow the part that went out, so nothing more is sent at all.
      shut();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ServedConnection::mark_spare() { spare_since_ = now_ticks(); }

void ServedConnection::keep() { spare_since_ = 0; }

void ServedConnection::finish(Clock::time_point deadline) {
  ::shutdown(socket_, SHUT_WR);
  char sink[16 * 1024];
  while (receive(sink, sizeof(sink), deadline) > 0) {
  }
}

void ServedConnection::shut() { ::shutdown(socket_, SHUT_RDWR); }

bool ServedConnection::has_unread_input() const {
  int unread = 0;
  return ::ioctl(socket_, FIONREAD, &unread) == 0 && unread > 0;
}

ConnectionService::ConnectionService(Limits limits, Serve serve) : limits_(limits), serve_(std::move(serve)) {}

ConnectionService::~ConnectionService() { stop(); }

int ConnectionService::listen(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  // A fixed port can be taken again while connections of an earlier run linger. Unlike
  // SO_REUSEPORT this never lets another process listen on it too: that one would be handed
  // part of the calls, and the key they carry.
  int yes = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t length = sizeof(address);
  // A short backlog resets connections that arrive in a burst, before any is accepted.
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(s, SOMAXCONN) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(s);
    return 0;
  }
  listener_ = s;
  return ntohs(address.sin_port);
}

void ConnectionService::run() {
  auto pause = kFirstAcceptPause;
  for (;;) {
    AcceptFailure failure{};
    const int socket = accept_next(listener_, failure);
    if (socket < 0) {
      if (failure == AcceptFailure::shut) return;
      if (failure == AcceptFailure::passing) {
        // The connection stays in the backlog; a place or a descriptor may be free soon.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestAcceptPause);
      }
      continue;
    }
    pause = kFirstAcceptPause;
    auto connection = std::make_shared<ServedConnection>(socket);
    std::unique_lock lock(lock_);
    // Threads that have ended are joined here, not kept for good.
    for (auto it = places_.begin(); it != places_.end();) {
      if (it->finished) {
        it->thread.join();
        it = places_.erase(it);
      } else {
        ++it;
      }
    }
    if (!wait_for_room(lock)) return;
    Place& place = places_.emplace_back();
    place.connection = std::move(connection);
    try {
      place.thread = std::thread([this, &place] { serve_in_place(place); });
      ++running_;
    } catch (const std::system_error&) {
      // No thread to be had: this connection is closed, and the next waits for a place.
      places_.pop_back();
    }
  }
}

bool ConnectionService::wait_for_room(std::unique_lock<std::mutex>& lock) {
  // Every wait is bounded: an interrupt from a signal handler cannot wake this thread.
  while (!stopping_ && !interrupted_ && running_ >= limits_.connections) {
    // One connection ended at a time: its place is the room wanted.
    if (ending_ > 0) {
      changed_.wait_for(lock, limits_.grace);
      continue;
    }
    Place* spare = nullptr;
    Clock::rep spare_since = 0;
    for (auto& place : places_) {
      if (place.finished) continue;
      const auto since = place.connection->spare_since_.load();
      if (since == 0 || (spare && since >= spare_since) || place.connection->has_unread_input()) continue;
      spare = &place;
      spare_since = since;
    }
    const auto may_end_at = Clock::time_point(Clock::duration(spare_since)) + limits_.grace;
    if (spare && Clock::now() >= may_end_at) {
      spare->ending = true;
      ++ending_;
      spare->connection->shut();
      continue;
    }
    // Until that connection may be ended, or another frees its place or becomes spare.
    const auto next_look = Clock::now() + limits_.grace;
    changed_.wait_until(lock, spare ? std::min(may_end_at, next_look) : next_look);
  }
  return !stopping_ && !interrupted_;
}

void ConnectionService::serve_in_place(Place& place) {
  serve_(place.connection);
  place.connection->shut();
  std::lock_guard lock(lock_);
  place.finished = true;
  // The socket closes once any command still answering on it lets go too.
  place.connection.reset();
  --running_;
  if (place.ending) --ending_;
  changed_.notify_all();
}

void ConnectionService::start() {
  acceptor_ = std::thread([this] { run(); });
}

void ConnectionService::interrupt() {
  interrupted_ = true;
  const int listener = listener_;
  if (listener >= 0) ::shutdown(listener, SHUT_RDWR);
}

void ConnectionService::stop() {
  {
    std::lock_guard lock(lock_);
    if (stopping_) return;
    stopping_ = true;
    changed_.notify_all();
  }
  interrupt();
  if (acceptor_.joinable()) acceptor_.join();
  const int listener = listener_.exchange(-1);
  if (listener >= 0) ::close(listener);
  {
    std::lock_guard lock(lock_);
    for (auto& place : places_)
      if (!place.finished) place.connection->shut();
  }
  // No thread adds places any more; the serving threads only mark their own as finished.
  for (auto& place : places_)
    if (place.thread.joinable()) place.thread.join();
}

int default_serve_port() { return 47000 + static_cast<int>(::getuid() % 1000); }

}  // namespace tarn::platform
