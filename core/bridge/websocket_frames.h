#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The WebSocket wire format, as far as a server speaking text messages to one browser needs
// it: the opening handshake, the client's masked frames and the server's unmasked ones.
namespace tarn::websocket {

enum class Opcode : std::uint8_t {
  continuation = 0x0,
  text = 0x1,
  binary = 0x2,
  close = 0x8,
  ping = 0x9,
  pong = 0xA,
};

// Close codes this server sends.
inline constexpr std::uint16_t kNormalClosure = 1000;
inline constexpr std::uint16_t kProtocolError = 1002;
inline constexpr std::uint16_t kUnsupportedData = 1003;
inline constexpr std::uint16_t kPolicyViolation = 1008;
inline constexpr std::uint16_t kMessageTooBig = 1009;

// The Sec-WebSocket-Accept value answering a client's Sec-WebSocket-Key.
std::string accept_key(std::string_view client_key);

// The request line and headers of an opening request, up to and without the blank line.
struct OpeningRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the first header of that name (compared without case), or empty.
  std::string header(std::string_view name) const;
  // Whether a comma-separated header lists `token` (compared without case).
  bool header_lists(std::string_view name, std::string_view token) const;
};

// Reads the head of a request (the text before "\r\n\r\n"); nullopt when it is not HTTP.
std::optional<OpeningRequest> parse_opening_request(std::string_view head);

// Whether the request asks for a WebSocket of the version this server speaks (13).
bool is_websocket_upgrade(const OpeningRequest& request);

// The server's answer accepting an upgrade.
std::string switching_protocols_answer(std::string_view client_key);

// A plain HTTP refusal with a short text body, after which the connection closes.
std::string refusal_answer(int status, std::string_view reason, std::string_view body);

// One frame from the server to the client: final, unmasked.
std::string encode_server_frame(Opcode opcode, std::string_view payload);
// A close frame carrying a code and a reason (cut to fit a control frame).
std::string encode_close_frame(std::uint16_t code, std::string_view reason);

// What the client's bytes amount to, in order.
struct ClientEvent {
  enum class Kind { message, ping, close, fault };
  Kind kind;
  std::string data;             // the message text, the ping's payload, or the fault's reason
  std::uint16_t close_code = 0; // for a fault: the code to close with
};

// Turns the bytes a client sends into whole text messages and control events. Messages
// may arrive in several frames; control frames may come between them. After a close or a
// fault nothing more is read.
class ClientStream {
 public:
  explicit ClientStream(std::size_t max_message_bytes) : max_message_bytes_(max_message_bytes) {}

  std::vector<ClientEvent> feed(std::string_view bytes);
  bool ended() const { return ended_; }
  // The first message may only be this long; the others stay within `max_message_bytes`.
  void limit_first_message(std::size_t bytes) { max_first_message_bytes_ = bytes; }

 private:
  // Reads one frame from the front of `buffer_`; false when more bytes are needed.
  bool read_frame(std::vector<ClientEvent>& events);
  void fail(std::vector<ClientEvent>& events, std::uint16_t code, std::string reason);

  std::size_t max_message_bytes_;
  std::size_t max_first_message_bytes_ = SIZE_MAX;
  bool first_message_read_ = false;
  std::string buffer_;
  std::size_t consumed_ = 0;
  std::string message_;
  bool in_message_ = false;
  bool ended_ = false;
};

}  // namespace tarn::websocket
