#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/dispatcher.h"

namespace tarn {

struct ChannelConnection;

// The bridge over one WebSocket on 127.0.0.1, for the browser page of `tarn serve`: each call
// is one message each way on a connection kept open, instead of a request of its own.
//
// A connection is accepted only from an allowed page (its Origin) to this address (its Host).
// Its first message must carry the launch key, {"key": …}, answered by {"ready": true}; a wrong
// key closes the connection. Then each message {"id": n, "cmd": name, "args": {…}} runs one
// command, and its answer {"id": n, "ok": …, "value" or "error": …} comes back when the command
// is done, so answers may come in another order than the calls.
class SocketChannel {
 public:
  struct Rules {
    std::string key;
    std::vector<std::string> origins;  // e.g. "http://127.0.0.1:8123"
  };

  SocketChannel(const Dispatcher& dispatcher, Rules rules);
  ~SocketChannel();
  SocketChannel(const SocketChannel&) = delete;
  SocketChannel& operator=(const SocketChannel&) = delete;

  // Listens on 127.0.0.1 and a free port; returns the port, or 0 when it cannot listen.
  int start();
  // Stops accepting and ends every connection. Commands still running finish on their own.
  void stop();

 private:
  void accept_loop();
  void serve(const std::shared_ptr<ChannelConnection>& connection);
  bool opening_accepted(const std::shared_ptr<ChannelConnection>& connection, std::string& rest);
  bool handle_message(const std::shared_ptr<ChannelConnection>& connection, std::string_view text, bool& ready);

  const Dispatcher& dispatcher_;
  Rules rules_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::mutex connections_lock_;
  bool stopping_ = false;
  std::vector<std::pair<std::weak_ptr<ChannelConnection>, std::thread>> connections_;
};

}  // namespace tarn
