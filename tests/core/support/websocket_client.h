#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tarn::test {

// A socket made beforehand, for a client to connect (for when no descriptor may be had by then).
struct MadeSocket {
  int socket;
};

// A bare WebSocket client on a real socket, speaking the protocol by hand as a browser would.
class WebSocketClient {
 public:
  // Reads give up after `receive_timeout_ms` without a byte.
  explicit WebSocketClient(int port, int receive_timeout_ms = 5000);
  WebSocketClient(MadeSocket made, int port, int receive_timeout_ms = 5000);
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  bool connected() const { return connected_; }
  bool send(std::string_view bytes);

  // The answer to an opening request, up to its blank line (or all there is, for a refusal).
  std::string open(const std::string& host, const std::string& origin);

  void send_text(std::string_view text);
  void send_ping();

  // The next frame from the server as opcode and payload; opcode 0 when the stream ended.
  std::pair<int, std::string> next_frame();
  // The next text message, or "<opcode n>" for another frame.
  std::string next_text();
  // Everything until the server ends the stream.
  std::string rest();

 private:
  std::size_t length_bytes() const;
  std::size_t payload_size() const;
  bool fill();

  int socket_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

// A text frame as a client sends it: masked, its length in the shortest form.
std::string client_text_frame(std::string_view text);

}  // namespace tarn::test
