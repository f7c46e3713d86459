#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

// Plain stream sockets on the loopback address, for servers of this program's own.
namespace tarn::platform {

using Clock = std::chrono::steady_clock;
// A receive given this deadline waits without limit.
inline constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

// One accepted connection. It closes its socket when the last holder lets go, so a command still
// running may keep it to send its answer after the serving thread has moved on.
class ServedConnection {
 public:
  explicit ServedConnection(int socket);
  ~ServedConnection();
  ServedConnection(const ServedConnection&) = delete;
  ServedConnection& operator=(const ServedConnection&) = delete;

  // Reads what has arrived, waiting until `deadline` at most; 0 at the end of the stream, on an
  // error, or when the deadline has passed.
  std::size_t receive(char* buffer, std::size_t capacity, Clock::time_point deadline);
  // Writes every byte; the bytes of one call go out whole even when several threads send. False
  // when the peer has gone or has not taken any of them for ten seconds; the connection is then
  // shut.
  bool send(std::string_view bytes);

  // A spare connection has not yet shown it is wanted (a request or a key still to come, or idle
  // between requests): when every place is taken, the one spare the longest may be ended to make
  // room for a new one. Connections start spare.
  void mark_spare();
  void keep();

  // Ends sending, then drops what still arrives until the peer ends too or `deadline` passes:
  // closing with the peer's bytes unread would reset the connection, and the peer could lose the
  // last answer before reading it.
  void finish(Clock::time_point deadline);
  // Ends both directions, waking a thread blocked on the connection.
  void shut();

 private:
  friend class ConnectionService;
  bool has_unread_input() const;

  const int socket_;
  std::mutex send_lock_;
  // When the connection became spare, in ticks of Clock; 0 while it is kept.
  std::atomic<Clock::rep> spare_since_;
};

// Serves the connections of a listener on 127.0.0.1, each on a thread of its own, with at most
// `connections` of them at a time; the others wait in the listener's backlog. When every place is
// taken and a connection waits, the one spare the longest is ended, once it has been spare for
// `grace` and has nothing unread (an unread request means its thread is late, not its peer).
class ConnectionService {
 public:
  struct Limits {
    std::size_t connections;
    std::chrono::milliseconds grace;
  };
  using Serve = std::function<void(const std::shared_ptr<ServedConnection>&)>;

  ConnectionService(Limits limits, Serve serve);
  ~ConnectionService();
  ConnectionService(const ConnectionService&) = delete;
  ConnectionService& operator=(const ConnectionService&) = delete;

  // Listens on 127.0.0.1 and `port`, or a free port chosen by the system when 0, with the
  // system's usual backlog; returns the port, or 0 when it cannot listen.
  int listen(int port = 0);
  // Accepts and serves connections on this thread until the listener is shut (by stop or
  // interrupt). An accept that fails for a passing reason (the descriptor limit, memory) is
  // tried again after a pause.
  void run();
  // Runs `run` on a thread of its own.
  void start();
  // Shuts the listener so that `run` returns; safe in a signal handler.
  void interrupt();
  // Stops accepting, ends every connection and waits for their threads. Commands still running
  // finish on their own.
  void stop();

 private:
  struct Place {
    std::shared_ptr<ServedConnection> connection;
    std::thread thread;
    bool finished = false;
    bool ending = false;  // shut to make room
  };

  // Waits until a place is free, ending the longest-spare connection when one may be ended.
  // False when the service is stopping.
  bool wait_for_room(std::unique_lock<std::mutex>& lock);
  void serve_in_place(Place& place);

  const Limits limits_;
  const Serve serve_;
  std::atomic<int> listener_{-1};
  std::atomic<bool> interrupted_{false};
  std::thread acceptor_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::size_t running_ = 0;
  std::size_t ending_ = 0;
  std::list<Place> places_;
};

// The port `tarn serve` takes when none is asked for: one of this user's own (47000 plus the
// user id modulo 1000), so that a restart keeps the page's origin, and with it everything the
// browser stored for the page.
int default_serve_port();

}  // namespace tarn::platform
