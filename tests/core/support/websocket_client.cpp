/*
 * Drives a WebSocket conversation from the client side over a plain TCP socket, for tests of a
 * server on the loopback interface. open sends the upgrade request and reads the head of the
 * answer. Anything the server sent after that head stays in buffer_, where next_frame, next_text
 * and rest pick it up. Every read goes through fill, which appends whatever recv returns to
 * buffer_, so the parsers never touch the socket directly. Outgoing frames are built by
 * client_text_frame or written literally, and they go out through send.
 */
#include "support/websocket_client.h"

#include "support/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>

namespace tarn::test {

std::string client_text_frame(std::string_view text) {
  std::string frame = "\x81";
  // Byte 0 is 0x81, a final text frame, and the length follows with the mask bit set. A 5-byte
  // text gives 0x85. A 300-byte text gives 0xFE 0x01 0x2C, which is 126 and then 300 as two
  // big-endian bytes. More than 65535 bytes gives 127 and then eight big-endian bytes.
  if (text.size() < 126) {
    frame.push_back(static_cast<char>(0x80 | text.size()));
  } else if (text.size() <= 0xFFFF) {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(text.size() >> 8));
    frame.push_back(static_cast<char>(text.size() & 0xFF));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((text.size() >> shift) & 0xFF));
  }
  // The mask is fixed, so frames are reproducible. Payload byte i is XORed with mask[i % 4], so
  // the fifth byte uses mask[0] again.
  const char mask[4] = {1, 2, 3, 4};
  frame.append(mask, 4);
  for (std::size_t i = 0; i < text.size(); ++i) frame.push_back(static_cast<char>(text[i] ^ mask[i % 4]));
  return frame;
}

WebSocketClient::WebSocketClient(int port, int receive_timeout_ms)
    : WebSocketClient(MadeSocket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)}, port, receive_timeout_ms) {}

// socket_ is declared before connected_, so it is already set when connect_to_loopback receives
// it.
WebSocketClient::WebSocketClient(MadeSocket made, int port, int receive_timeout_ms)
    : socket_(made.socket), connected_(connect_to_loopback(socket_, port, receive_timeout_ms)) {}

WebSocketClient::~WebSocketClient() {
  if (socket_ >= 0) ::close(socket_);
}

// MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE. The
// result is true only when one call takes every byte.
bool WebSocketClient::send(std::string_view bytes) {
  return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string WebSocketClient::open(const std::string& host, const std::string& origin) {
  send("GET / HTTP/1.1\r\nHost: " + host + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nOrigin: " + origin +
       "\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
  std::string head;
  while (head.find("\r\n\r\n") == std::string::npos && fill()) {
    head += buffer_;
    buffer_.clear();
  }
  const auto end = head.find("\r\n\r\n");
  if (end == std::string::npos) return head;
  // The server's first frame may arrive in the same read as the head. Keeping the bytes after the
  // blank line in buffer_ lets next_frame find that frame.
  buffer_ = head.substr(end + 4);
  return head.substr(0, end + 4);
}

void WebSocketClient::send_text(std::string_view text) { send(client_text_frame(text)); }

void WebSocketClient::send_ping() { send(std::string("\x89\x80\x01\x02\x03\x04", 6)); }

std::pair<int, std::string> WebSocketClient::next_frame() {
  // The size check comes first, so buffer_[1] is never read while fewer than two bytes are
  // buffered. A frame still incomplete when the stream ends yields {0, ""}.
  while (buffer_.size() < 2 || buffer_.size() < 2 + length_bytes() + payload_size()) {
    if (!fill()) return {0, ""};
  }
  const int opcode = buffer_[0] & 0x0F;
  const std::size_t at = 2 + length_bytes();
  std::string payload = buffer_.substr(at, payload_size());
  buffer_.erase(0, at + payload.size());
  return {opcode, payload};
}

std::string WebSocketClient::next_text() {
  auto [opcode, payload] = next_frame();
  // Opcode 1 is text. A close frame comes back as "<opcode 8>", and an ended stream as "<opcode
  // 0>".
  return opcode == 1 ? payload : "<opcode " + std::to_string(opcode) + ">";
}

std::string WebSocketClient::rest() {
  while (fill()) {
  }
  return std::exchange(buffer_, "");
}

std::size_t WebSocketClient::length_bytes() const {
  const int size = buffer_[1] & 0x7F;
  return size == 126 ? 2 : size == 127 ? 8 : 0;
}

std::size_t WebSocketClient::payload_size() const {
  const int size = buffer_[1] & 0x7F;
  if (size < 126) return size;
  // While the extended length bytes are missing, this huge size keeps next_frame reading. Half of
  // SIZE_MAX leaves room to add the header size without wrapping.
  if (buffer_.size() < 2 + length_bytes()) return SIZE_MAX / 2;
  std::size_t n = 0;
  for (std::size_t i = 0; i < length_bytes(); ++i) n = (n << 8) | static_cast<unsigned char>(buffer_[2 + i]);
  return n;
}

bool WebSocketClient::fill() {
  char chunk[4096];
  const ssize_t n = ::recv(socket_, chunk, sizeof(chunk), 0);
  // Zero means the peer closed. A negative value means an error or the receive timeout.
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

}  // namespace tarn::test
