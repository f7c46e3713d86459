/*
 * Tests the WebSocket bridge's handshake and framing: the accept key and 101 answer, reading and
 * checking of the opening request, length encoding of server frames, and how ClientStream turns
 * masked client frames into message, ping, close and fault events. Helpers build client frames the
 * way a browser masks them and flatten event lists into one string for comparison. Each
 * ClientStream takes a size cap; the fault cases use a cap of 10 to reach code 1009. They also
 * check that after a close or fault the stream reports ended and yields nothing more.
 */
#include <gtest/gtest.h>

#include "bridge/websocket_frames.h"

namespace tarn::websocket {
namespace {

// A frame as a browser sends it: masked, with the given first byte (final bit and opcode).
std::string client_frame(std::uint8_t first, std::string_view payload, std::string_view mask = "\x12\x34\x56\x78") {
  // The first byte is passed through unchanged, so callers choose the final bit and opcode,
  // including invalid ones for the fault cases.
  std::string frame(1, static_cast<char>(first));
  const std::uint64_t size = payload.size();
  // Sizes under 126 fit in the second byte beside the 0x80 mask bit; 126 and 127 mark 16-bit and
  // 64-bit extended lengths.
  if (size < 126) {
    frame.push_back(static_cast<char>(0x80 | size));
  } else if (size <= 0xFFFF) {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(size >> 8));
    frame.push_back(static_cast<char>(size & 0xFF));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    // Writes the most significant byte first: 70000 (0x11170) becomes 00 00 00 00 00 01 11 70.
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  }
  frame.append(mask);
  // Each payload byte is XORed with mask byte i % 4, so the mask must hold at least four bytes.
  for (std::size_t i = 0; i < payload.size(); ++i) frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
  return frame;
}

std::string text_frame(std::string_view payload) { return client_frame(0x81, payload); }

std::string kinds(const std::vector<ClientEvent>& events) {
  std::string out;
  for (const auto& e : events) {
    // A message with an empty payload still leaves a trailing "message:", which the expected
    // strings rely on.
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case ClientEvent::Kind::message: out += "message:" + e.data; break;
      case ClientEvent::Kind::ping: out += "ping:" + e.data; break;
      case ClientEvent::Kind::close: out += "close"; break;
      case ClientEvent::Kind::fault: out += "fault:" + std::to_string(e.close_code); break;
    }
  }
  return out;
}

TEST(WebSocketFrames, AcceptKeyIsTheHandshakeDigest) {
  // The worked example of the protocol's definition.
  EXPECT_EQ(accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_EQ(switching_protocols_answer("dGhlIHNhbXBsZSBub25jZQ=="),
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
}

TEST(WebSocketFrames, OpeningRequestsAreReadAndChecked) {
  const std::string browser =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:4000\r\nConnection: keep-alive, Upgrade\r\nupgrade: WebSocket\r\n"
      "Origin: http://127.0.0.1:3999\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: abc==";
  const auto request = parse_opening_request(browser);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->target, "/");
  // Header lookup ignores case, and a missing header reads as an empty string rather than failing.
  EXPECT_EQ(request->header("HOST"), "127.0.0.1:4000");
  EXPECT_EQ(request->header("Cookie"), "");
  // Passes although Connection lists several tokens and the Upgrade name and value differ in case.
  EXPECT_TRUE(is_websocket_upgrade(*request));

  struct Case {
    const char* name;
    std::string head;
    bool parsed;
    bool upgrade;
  };
  // The shared headers leave out the version so each case can append its own.
  const std::string headers = "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: abc==";
  const std::vector<Case> cases = {
      {"a POST", "POST / HTTP/1.1" + headers + "\r\nSec-WebSocket-Version: 13", true, false},
      {"HTTP/1.0", "GET / HTTP/1.0" + headers + "\r\nSec-WebSocket-Version: 13", true, false},
      {"another version", "GET / HTTP/1.1" + headers + "\r\nSec-WebSocket-Version: 8", true, false},
      {"no key", "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13", true, false},
      {"a plain request", "GET /index.html HTTP/1.1\r\nHost: x", true, false},
      {"not HTTP", "hello", false, false},
      {"a header without a colon", "GET / HTTP/1.1\r\nHost x", false, false},
      {"an empty head", "", false, false},
  };
  for (const auto& c : cases) {
    const auto r = parse_opening_request(c.head);
    EXPECT_EQ(r.has_value(), c.parsed) << c.name;
    // The upgrade check runs only when parsing succeeded.
    if (r) EXPECT_EQ(is_websocket_upgrade(*r), c.upgrade) << c.name;
  }
}

TEST(WebSocketFrames, ServerFramesUseTheShortestLength) {
  struct Case {
    std::size_t size;
    std::string head;
  };
  // 125 is the largest inline length; 126 switches to the two-byte form (00 7E), and 65536 needs
  // the eight-byte form.
  const std::vector<Case> cases = {
      {0, std::string("\x81\x00", 2)},
      {125, "\x81\x7D"},
      {126, std::string("\x81\x7E\x00\x7E", 4)},
      {65535, "\x81\x7E\xFF\xFF"},
      {65536, std::string("\x81\x7F\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
  };
  for (const auto& c : cases) {
    const std::string frame = encode_server_frame(Opcode::text, std::string(c.size, 'a'));
    EXPECT_EQ(frame.substr(0, c.head.size()), c.head) << c.size;
    EXPECT_EQ(frame.size(), c.head.size() + c.size) << c.size;
  }
  // The close payload is the code in big-endian (1008 = 0x03F0) followed by the reason, giving
  // length 4.
  EXPECT_EQ(encode_close_frame(1008, "no"), std::string("\x88\x04\x03\xF0no", 6));
  // The whole frame is 127 bytes: a two-byte header and a 125-byte payload, the control frame
  // limit.
  EXPECT_EQ(encode_close_frame(1000, std::string(200, 'x')).size(), 2u + 125u);
}

TEST(WebSocketFrames, MessagesAreReadWhateverWayTheBytesArrive) {
  const std::string big(70000, 'b');
  // A ping and an empty pong arrive between fragments; the ping is reported before the fragmented
  // message completes, and the pong produces no event.
  const std::string bytes = text_frame(R"({"id":1})") + client_frame(0x89, "hi") + text_frame(big) +
                            client_frame(0x01, "one ") + client_frame(0x8A, "") + client_frame(0x00, "two ") +
                            client_frame(0x89, "mid") + client_frame(0x80, "three") + text_frame("");
  const std::string expected = "message:{\"id\":1} ping:hi message:" + big + " ping:mid message:one two three message:";

  ClientStream whole(1 << 20);
  EXPECT_EQ(kinds(whole.feed(bytes)), expected);

  ClientStream bytewise(1 << 20);
  std::vector<ClientEvent> events;
  // Feeding one byte per call shows that partial headers and payloads are held across calls.
  for (char c : bytes)
    for (auto& e : bytewise.feed(std::string_view(&c, 1))) events.push_back(std::move(e));
  EXPECT_EQ(kinds(events), expected);
}

TEST(WebSocketFrames, FaultsEndTheStreamWithTheirCode) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string events;
  };
  // The second byte lacks the 0x80 mask bit.
  std::string unmasked = "\x81\x02hi";
  // With cap 10, both an 11-byte message and fragments of 6 + 5 bytes exceed it; after a close,
  // the later text frame is ignored.
  const std::vector<Case> cases = {
      {"an unmasked frame", unmasked, "fault:1002"},
      {"reserved bits", client_frame(0xC1, "x"), "fault:1002"},
      {"a binary message", client_frame(0x82, "x"), "fault:1003"},
      {"an unknown opcode", client_frame(0x83, "x"), "fault:1002"},
      {"a fragmented ping", client_frame(0x09, "x"), "fault:1002"},
      {"a long ping", client_frame(0x89, std::string(126, 'p')), "fault:1002"},
      {"a continuation first", client_frame(0x80, "x"), "fault:1002"},
      {"a message inside another", client_frame(0x01, "a") + client_frame(0x81, "b"), "fault:1002"},
      {"a message over the cap", text_frame("12345678901"), "fault:1009"},
      {"fragments over the cap", client_frame(0x01, "123456") + client_frame(0x80, "78901"), "fault:1009"},
      {"a close", client_frame(0x88, "\x03\xE8") + text_frame("late"), "close"},
      {"a message, then a fault", text_frame("ok") + unmasked + text_frame("late"), "message:ok fault:1002"},
  };
  for (const auto& c : cases) {
    ClientStream stream(10);
    EXPECT_EQ(kinds(stream.feed(c.bytes)), c.events) << c.name;
    EXPECT_TRUE(stream.ended()) << c.name;
    // Once ended, further input yields no events.
    EXPECT_TRUE(stream.feed(text_frame("after")).empty()) << c.name;
  }
}

}  // namespace
}  // namespace tarn::websocket
