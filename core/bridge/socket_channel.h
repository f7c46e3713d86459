#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/dispatcher.h"
#include "platform/loopback_socket.h"

namespace tarn {

// The bridge over one WebSocket on 127.0.0.1, for the browser page of `tarn serve`: each call
// is one message each way on a connection kept open, instead of a request of its own.
//
// A connection is accepted only from an allowed page (its Origin) to this address (its Host).
// Its first message must carry the launch key, {"key": …}, answered by {"ready": true}; a wrong
// key closes the connection, and so does a first message longer than a few KB or a key that
// does not come in time. Then each message {"id": n, "cmd": name, "args": {…}} runs one
// command, and its answer {"id": n, "ok": …, "value" or "error": …} comes back when the command
// is done, so answers may come in another order than the calls.
class SocketChannel {
 public:
  struct Rules {
    std::string key;
    std::vector<std::string> origins;  // e.g. "http://127.0.0.1:8123"
    // How long a connection may take to send its whole opening request, and then its key.
    std::chrono::milliseconds opening_wait{10'000};
    std::chrono::milliseconds key_wait{5'000};
  };

  // Answers a call instead of the dispatcher when it returns true (it then calls `done`, at once
  // or later).
  using FirstAnswer = std::function<bool(const CommandCall& call, OutcomeCallback& done)>;

  SocketChannel(const Dispatcher& dispatcher, Rules rules, FirstAnswer first_answer = {});
  ~SocketChannel();
  SocketChannel(const SocketChannel&) = delete;
  SocketChannel& operator=(const SocketChannel&) = delete;

  // Listens on 127.0.0.1 and a free port; returns the port, or 0 when it cannot listen.
  int start();
  // Stops accepting and ends every connection. Commands still running finish on their own.
  void stop();

 private:
  using Connection = std::shared_ptr<platform::ServedConnection>;
  void serve(const Connection& connection);
  bool opening_accepted(const Connection& connection, std::string& rest);
  bool handle_message(const Connection& connection, std::string_view text, bool& ready);

  const Dispatcher& dispatcher_;
  Rules rules_;
  FirstAnswer first_answer_;
  int port_ = 0;
  platform::ConnectionService service_;
};

}  // namespace tarn
