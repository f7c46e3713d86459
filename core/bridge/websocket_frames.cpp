/*
 * Implements the server side of the WebSocket wire format: it parses and checks the opening
 * request, builds the upgrade or refusal answer, encodes unmasked server frames, and reassembles
 * the client's masked frames into events. ClientStream keeps unread bytes in buffer_, with
 * consumed_ marking how far read_frame has got during one feed. A message that has only partly
 * arrived waits in message_ with in_message_ set. Once a close or fault is seen, ended_ stays set.
 */
#include "bridge/websocket_frames.h"

#include <algorithm>

#include "platform/sha1.h"
#include "text/base64.h"

namespace tarn::websocket {
namespace {

constexpr std::string_view kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// Largest control frame payload; it also caps a close reason, which shares the payload with its
// two-byte code.
constexpr std::size_t kMaxControlPayload = 125;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_without_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string accept_key(std::string_view client_key) {
  return base64_encode(platform::sha1_digest(std::string(client_key) + std::string(kHandshakeGuid)));
}

// Takes the first header with the name, in received order; an absent header and an empty one both
// give empty text.
std::string OpeningRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_without_case(key, name)) return value;
  return {};
}

// Each comma-separated item is trimmed and compared, so "keep-alive, Upgrade" lists "upgrade"; an
// empty or absent header lists nothing.
bool OpeningRequest::header_lists(std::string_view name, std::string_view token) const {
  const std::string value = header(name);
  std::string_view rest = value;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    if (same_without_case(trimmed(rest.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

std::optional<OpeningRequest> parse_opening_request(std::string_view head) {
  OpeningRequest request;
  // Hands out lines split on CRLF; a last line without one is taken whole, after which head is
  // empty and the header loop ends.
  auto next_line = [&head]() -> std::optional<std::string_view> {
    if (head.empty()) return std::nullopt;
    const auto end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
    return line;
  };
  const auto first = next_line();
  if (!first) return std::nullopt;
  const auto space1 = first->find(' ');
  const auto space2 = space1 == std::string_view::npos ? space1 : first->find(' ', space1 + 1);
  // The request line must have exactly two spaces, as in "GET /path HTTP/1.1"; more or fewer
  // reject the request.
  if (space2 == std::string_view::npos || first->find(' ', space2 + 1) != std::string_view::npos) return std::nullopt;
  request.method = first->substr(0, space1);
  request.target = first->substr(space1 + 1, space2 - space1 - 1);
  request.version = first->substr(space2 + 1);
  if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/")) return std::nullopt;
  while (const auto line = next_line()) {
    const auto colon = line->find(':');
    // A line with no colon, or with nothing before it, is not a header; repeated names are all
    // kept in order.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    request.headers.emplace_back(std::string(line->substr(0, colon)), std::string(trimmed(line->substr(colon + 1))));
  }
  return request;
}

bool is_websocket_upgrade(const OpeningRequest& request) {
  return request.method == "GET" && request.version == "HTTP/1.1" && request.header_lists("Upgrade", "websocket") &&
         request.header_lists("Connection", "Upgrade") && request.header("Sec-WebSocket-Version") == "13" &&
         !request.header("Sec-WebSocket-Key").empty();
}

std::string switching_protocols_answer(std::string_view client_key) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
         accept_key(client_key) + "\r\n\r\n";
}

std::string refusal_answer(int status, std::string_view reason, std::string_view body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

std::string encode_server_frame(Opcode opcode, std::string_view payload) {
  std::string frame;
  frame.reserve(payload.size() + 10);
  frame.push_back(static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode)));
  const std::uint64_t size = payload.size();
  // Lengths below 126 fit the second byte; up to 65535 they follow the marker 126 in two bytes,
  // else 127 and eight bytes, most significant first: 300 gives 126, 0x01, 0x2C.
  if (size < 126) {
    frame.push_back(static_cast<char>(size));
  } else if (size <= 0xFFFF) {
    frame.push_back(126);
    frame.push_back(static_cast<char>(size >> 8));
    frame.push_back(static_cast<char>(size & 0xFF));
  } else {
    frame.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  }
  frame.append(payload);
  return frame;
}

std::string encode_close_frame(std::uint16_t code, std::string_view reason) {
  std::string payload;
  payload.push_back(static_cast<char>(code >> 8));
  payload.push_back(static_cast<char>(code & 0xFF));
  // The reason is cut to 123 bytes so code and reason stay within 125.
  payload.append(reason.substr(0, kMaxControlPayload - 2));
  return encode_server_frame(Opcode::close, payload);
}

void ClientStream::fail(std::vector<ClientEvent>& events, std::uint16_t code, std::string reason) {
  events.push_back({ClientEvent::Kind::fault, std::move(reason), code});
  ended_ = true;
}

std::vector<ClientEvent> ClientStream::feed(std::string_view bytes) {
  std::vector<ClientEvent> events;
  if (ended_) return events;
  buffer_.append(bytes);
  // Frames are read while whole ones are buffered; read_frame returns false when it needs more
  // bytes or the stream has ended.
  while (!ended_ && read_frame(events)) {
  }
  // Bytes already read are dropped in one go, not frame by frame.
  buffer_.erase(0, consumed_);
  consumed_ = 0;
  return events;
}

bool ClientStream::read_frame(std::vector<ClientEvent>& events) {
  const std::string_view rest = std::string_view(buffer_).substr(consumed_);
  // Nothing is consumed until a whole frame is buffered, so a frame split across feeds is read
  // again from its start on the next one.
  if (rest.size() < 2) return false;
  const auto byte = [&rest](std::size_t i) { return static_cast<std::uint8_t>(rest[i]); };
  const bool fin = byte(0) & 0x80;
  const std::uint8_t opcode = byte(0) & 0x0F;
  const bool masked = byte(1) & 0x80;
  std::uint64_t size = byte(1) & 0x7F;
  std::size_t at = 2;
  // No extension was negotiated, so the three reserved bits must be clear.
  if (byte(0) & 0x70) {
    fail(events, kProtocolError, "Reserved bits are set.");
    return false;
  }
  if (!masked) {
    fail(events, kProtocolError, "A client frame is not masked.");
    return false;
  }
  if (size == 126) {
    if (rest.size() < 4) return false;
    size = (std::uint64_t{byte(2)} << 8) | byte(3);
    at = 4;
  } else if (size == 127) {
    if (rest.size() < 10) return false;
    size = 0;
    for (std::size_t i = 2; i < 10; ++i) size = (size << 8) | byte(i);
    at = 10;
    if (size >> 63) {
      fail(events, kProtocolError, "The frame length is out of range.");
      return false;
    }
  }
  const bool control = opcode & 0x08;
  // Control frames may come between fragments, so they must arrive whole and short.
  if (control && (!fin || size > kMaxControlPayload)) {
    fail(events, kProtocolError, "A control frame is fragmented or too long.");
    return false;
  }
  // Until one whole message has been read, the tighter first-message limit applies. The check
  // counts the fragments already gathered and runs before the payload arrives, so a 5000-byte key
  // frame against a 4096 limit fails from its header alone.
  const std::size_t max_bytes =
      first_message_read_ ? max_message_bytes_ : std::min(max_message_bytes_, max_first_message_bytes_);
  if (!control && message_.size() + size > max_bytes) {
    fail(events, kMessageTooBig, "The message is too long.");
    return false;
  }
  if (rest.size() < at + 4 + size) return false;
  const std::string_view mask = rest.substr(at, 4);
  std::string payload(rest.substr(at + 4, size));
  // Client payloads are unmasked by XOR with the four mask bytes in turn.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
  consumed_ += at + 4 + size;

  switch (static_cast<Opcode>(opcode)) {
    case Opcode::text:
    case Opcode::continuation: {
      const bool starts = static_cast<Opcode>(opcode) == Opcode::text;
      // A text frame must start a message and a continuation must extend one; either out of place
      // is a protocol error.
      if (starts == in_message_) {
        fail(events, kProtocolError, starts ? "A message began inside another." : "A continuation has no message.");
        return false;
      }
      in_message_ = !fin;
      if (fin) {
        first_message_read_ = true;
        events.push_back({ClientEvent::Kind::message, message_.empty() ? std::move(payload) : message_ + payload, 0});
        message_.clear();
      } else {
        message_ += payload;
      }
      return true;
    }
    case Opcode::binary:
      fail(events, kUnsupportedData, "Only text messages are read.");
      return false;
    case Opcode::ping:
      events.push_back({ClientEvent::Kind::ping, std::move(payload), 0});
      return true;
    case Opcode::pong:
      return true;
    case Opcode::close:
      events.push_back({ClientEvent::Kind::close, std::move(payload), 0});
      // Returning false with ended_ set stops feed's loop; the caller answers the close.
      ended_ = true;
      return false;
  }
  // Opcodes outside the enum, such as 3 or 0xB, fall out of the switch to here.
  fail(events, kProtocolError, "The frame's opcode is unknown.");
  return false;
}

}  // namespace tarn::websocket
