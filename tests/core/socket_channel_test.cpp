#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "bridge/socket_channel.h"

namespace tarn {
namespace {

constexpr const char* kKey = "t0p(s3cr3t]key.";
constexpr const char* kOrigin = "http://127.0.0.1:5000";

Dispatcher sample_dispatcher() {
  Dispatcher d;
  d.add("echo", [](ArgReader& a) -> CommandBody {
    auto text = a.string("text");
    return [text] { return Outcome::success(text); };
  });
  d.add("slow", [](ArgReader&) -> CommandBody {
    return [] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return Outcome::success("slow");
    };
  });
  d.add("fails", [](ArgReader&) -> CommandBody { return [] { return Outcome::failure("It failed."); }; });
  return d;
}

// A bare client on a real socket, speaking the protocol by hand as a browser would.
class Client {
 public:
  explicit Client(int port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    timeval wait{5, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  }
  ~Client() { ::close(socket_); }

  bool connected() const { return connected_; }
  void send(std::string_view bytes) { ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  // The answer to an opening request, up to its blank line (or all there is, for a refusal).
  std::string open(const std::string& host, const std::string& origin) {
    send("GET / HTTP/1.1\r\nHost: " + host + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nOrigin: " + origin +
         "\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos && fill()) {
      head += buffer_;
      buffer_.clear();
    }
    const auto end = head.find("\r\n\r\n");
    if (end == std::string::npos) return head;
    buffer_ = head.substr(end + 4);
    return head.substr(0, end + 4);
  }

  void send_text(std::string_view text) {
    std::string frame = "\x81";
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(text.size() >> 8));
    frame.push_back(static_cast<char>(text.size() & 0xFF));
    const char mask[4] = {1, 2, 3, 4};
    frame.append(mask, 4);
    for (std::size_t i = 0; i < text.size(); ++i) frame.push_back(static_cast<char>(text[i] ^ mask[i % 4]));
    send(frame);
  }

  // The next frame from the server as opcode and payload; opcode 0 when the stream ended.
  std::pair<int, std::string> next_frame() {
    while (buffer_.size() < 2 || buffer_.size() < 2 + length_bytes() + payload_size()) {
      if (!fill()) return {0, ""};
    }
    const int opcode = buffer_[0] & 0x0F;
    const std::size_t at = 2 + length_bytes();
    std::string payload = buffer_.substr(at, payload_size());
    buffer_.erase(0, at + payload.size());
    return {opcode, payload};
  }

  // Everything until the server ends the stream.
  std::string rest() {
    while (fill()) {
    }
    return std::exchange(buffer_, "");
  }

  std::string next_text() {
    auto [opcode, payload] = next_frame();
    return opcode == 1 ? payload : "<opcode " + std::to_string(opcode) + ">";
  }

 private:
  std::size_t length_bytes() const {
    const int size = buffer_[1] & 0x7F;
    return size == 126 ? 2 : size == 127 ? 8 : 0;
  }
  std::size_t payload_size() const {
    const int size = buffer_[1] & 0x7F;
    if (size < 126) return size;
    if (buffer_.size() < 2 + length_bytes()) return SIZE_MAX / 2;
    std::size_t n = 0;
    for (std::size_t i = 0; i < length_bytes(); ++i) n = (n << 8) | static_cast<unsigned char>(buffer_[2 + i]);
    return n;
  }
  bool fill() {
    char chunk[4096];
    const ssize_t n = ::recv(socket_, chunk, sizeof(chunk), 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int socket_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

class SocketChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = channel_.start();
    ASSERT_GT(port_, 0);
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  Dispatcher dispatcher_ = sample_dispatcher();
  SocketChannel channel_{dispatcher_, {kKey, {kOrigin, "http://localhost:5000"}}};
  int port_ = 0;
};

TEST_F(SocketChannelTest, OpensOnlyForAllowedPagesAtThisAddress) {
  struct Case {
    const char* name;
    std::string host;
    std::string origin;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"the page", host(), kOrigin, "HTTP/1.1 101 Switching Protocols"},
      {"the page by name", "localhost:" + std::to_string(port_), "http://localhost:5000", "HTTP/1.1 101 Switching Protocols"},
      {"another site's page", host(), "http://example.com", "HTTP/1.1 403 Forbidden"},
      {"a page without an origin", host(), "", "HTTP/1.1 403 Forbidden"},
      {"another port of this machine", host(), "http://127.0.0.1:5001", "HTTP/1.1 403 Forbidden"},
      {"a name resolving here", "evil.example:" + std::to_string(port_), kOrigin, "HTTP/1.1 403 Forbidden"},
  };
  for (const auto& c : cases) {
    Client client(port_);
    ASSERT_TRUE(client.connected());
    const std::string answer = client.open(c.host, c.origin);
    EXPECT_EQ(answer.substr(0, c.status.size()), c.status) << c.name << "\n" << answer;
    if (c.status.find("101") != std::string::npos)
      EXPECT_NE(answer.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos) << c.name;
  }

  Client plain(port_);
  plain.send("GET /index.html HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  const std::string answer = plain.rest();
  EXPECT_EQ(answer.substr(0, 24), "HTTP/1.1 400 Bad Request") << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\nOnly WebSocket connections are served here.")) << answer;
}

TEST_F(SocketChannelTest, AnswersCallsByIdOnceTheKeyIsGiven) {
  Client client(port_);
  ASSERT_EQ(client.open(host(), kOrigin).substr(0, 12), "HTTP/1.1 101");
  client.send_text(std::string(R"({"key":")") + kKey + "\"}");
  EXPECT_EQ(client.next_text(), R"({"ready":true})");

  client.send_text(R"({"id":1,"cmd":"slow"})");
  client.send_text(R"({"id":2,"cmd":"echo","args":{"text":"a \"quoted\" line"}})");
  client.send_text(R"({"id":3,"cmd":"fails","args":{}})");
  client.send_text(R"({"id":4,"cmd":"echo","args":{}})");
  client.send_text(R"({"id":5,"cmd":"nothing"})");
  client.send_text(R"({"cmd":"echo","args":{"text":"x"}})");
  client.send_text(R"({"id":7,"cmd":"echo","args":[]})");
  client.send_text("not json");

  // The slow call does not hold up the others; each answer names its call.
  std::vector<std::string> answers;
  for (int i = 0; i < 8; ++i) answers.push_back(client.next_text());
  EXPECT_EQ(answers.back(), R"({"id":1,"ok":true,"value":"slow"})");
  answers.pop_back();
  std::sort(answers.begin(), answers.end());
  // An argument fault comes back as the HTTP answer gives it.
  ASSERT_EQ(answers[2].substr(0, 28), R"({"id":4,"ok":false,"error":")");
  EXPECT_NE(answers[2].find("missing field `text`"), std::string::npos) << answers[2];
  answers.erase(answers.begin() + 2);
  const std::string malformed =
      R"("ok":false,"error":"The call was malformed: expected {\"id\": number, \"cmd\": name, \"args\": object}."})";
  const std::vector<std::string> expected = {
      R"({"id":2,"ok":true,"value":"a \"quoted\" line"})",
      R"({"id":3,"ok":false,"error":"It failed."})",
      R"({"id":5,"ok":false,"error":"Unknown command: nothing"})",
      "{\"id\":7," + malformed,
      "{\"id\":null," + malformed,
      "{\"id\":null," + malformed,
  };
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(answers, sorted);
}

TEST_F(SocketChannelTest, AWrongKeyClosesTheConnectionWithItsReason) {
  for (const std::string first : {R"({"key":"wrong"})", R"({"id":1,"cmd":"echo","args":{"text":"x"}})", "[]"}) {
    Client client(port_);
    ASSERT_EQ(client.open(host(), kOrigin).substr(0, 12), "HTTP/1.1 101");
    client.send_text(first);
    auto [opcode, payload] = client.next_frame();
    EXPECT_EQ(opcode, 8) << first;
    EXPECT_EQ(payload, std::string("\x03\xF0", 2) + "The channel was refused: it did not carry this launch's key.") << first;
    EXPECT_EQ(client.next_frame().first, 0) << first;
  }
}

TEST_F(SocketChannelTest, StopsWithConnectionsOpen) {
  Client client(port_);
  ASSERT_EQ(client.open(host(), kOrigin).substr(0, 12), "HTTP/1.1 101");
  channel_.stop();
  EXPECT_EQ(client.next_frame().first, 0);
  Client late(port_);
  EXPECT_FALSE(late.connected());
}

}  // namespace
}  // namespace tarn
