#include "bridge/socket_channel.h"

#include <algorithm>
#include <utility>

#include "bridge/call_text.h"
#include "bridge/loopback_host.h"
#include "bridge/websocket_frames.h"
#include "platform/loopback_socket.h"

namespace tarn {

namespace ws = websocket;

namespace {

constexpr std::size_t kMaxOpeningBytes = 16 * 1024;
// The key message is about forty bytes; a page has no reason to send more before it.
constexpr std::size_t kMaxKeyMessageBytes = 4 * 1024;
constexpr std::size_t kMaxMessageBytes = 64 * 1024 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;
// Connections at once, each with a thread of its own; a page opens one.
constexpr std::size_t kMaxConnections = 128;
// Before its key, a connection is left this long before it may be ended to make room; a page
// sends its opening request and its key at once.
constexpr std::chrono::seconds kSpareGrace{1};
// How long a closing connection is left to read the close frame.
constexpr std::chrono::seconds kClosingWait{2};

constexpr const char* kMalformed = "The call was malformed: expected {\"id\": number, \"cmd\": name, \"args\": object}.";
constexpr const char* kRefusedKey = "The channel was refused: it did not carry this launch's key.";
constexpr const char* kKeyTooLate = "The channel was refused: it did not send this launch's key in time.";

using platform::Clock;

bool send_text(platform::ServedConnection& connection, std::string_view text) {
  return connection.send(ws::encode_server_frame(ws::Opcode::text, text));
}

// Sends a close frame and lets the peer read it before the socket closes.
void close_with(platform::ServedConnection& connection, std::uint16_t code, std::string_view reason) {
  connection.send(ws::encode_close_frame(code, reason));
  connection.finish(Clock::now() + kClosingWait);
}

}  // namespace

SocketChannel::SocketChannel(const Dispatcher& dispatcher, Rules rules, FirstAnswer first_answer)
    : dispatcher_(dispatcher),
      rules_(std::move(rules)),
      first_answer_(std::move(first_answer)),
      service_({kMaxConnections, kSpareGrace}, [this](const Connection& connection) { serve(connection); }) {}

SocketChannel::~SocketChannel() { stop(); }

int SocketChannel::start() {
  port_ = service_.listen();
  if (port_ > 0) service_.start();
  return port_;
}

void SocketChannel::stop() { service_.stop(); }

bool SocketChannel::opening_accepted(const Connection& connection, std::string& rest) {
  // The whole request within the wait, however its bytes are spread out.
  const auto deadline = Clock::now() + rules_.opening_wait;
  std::string head;
  char chunk[4096];
  std::size_t end;
  while ((end = head.find("\r\n\r\n")) == std::string::npos) {
    if (head.size() > kMaxOpeningBytes) return false;
    const auto n = connection->receive(chunk, sizeof(chunk), deadline);
    if (n == 0) return false;
    head.append(chunk, n);
  }
  rest = head.substr(end + 4);
  const auto request = ws::parse_opening_request(std::string_view(head).substr(0, end));
  auto refuse = [&](int status, const char* reason, const char* body) {
    connection->send(ws::refusal_answer(status, reason, body));
    connection->finish(Clock::now() + kClosingWait);
    return false;
  };
  if (!request || !ws::is_websocket_upgrade(*request))
    return refuse(400, "Bad Request", "Only WebSocket connections are served here.");
  // Only this loopback address and port, as the page's own server answers, so a page of
  // another site cannot reach the channel through a name that resolves here.
  if (!is_own_loopback_host(request->header("Host"), port_))
    return refuse(403, "Forbidden", "This address is not served.");
  // Browsers let any page open a WebSocket anywhere; the Origin they send says whose page it is.
  const auto& origins = rules_.origins;
  if (std::find(origins.begin(), origins.end(), request->header("Origin")) == origins.end())
    return refuse(403, "Forbidden", "This page may not connect.");
  return connection->send(ws::switching_protocols_answer(request->header("Sec-WebSocket-Key")));
}

void SocketChannel::serve(const Connection& connection) {
  std::string rest;
  if (!opening_accepted(connection, rest)) return;
  const auto key_deadline = Clock::now() + rules_.key_wait;
  ws::ClientStream stream(kMaxMessageBytes);
  stream.limit_first_message(kMaxKeyMessageBytes);
  bool ready = false;
  std::string chunk(kReadChunk, '\0');
  std::string_view arrived = rest;
  for (;;) {
    for (auto& event : stream.feed(arrived)) {
      switch (event.kind) {
        case ws::ClientEvent::Kind::message:
          if (!handle_message(connection, event.data, ready)) {
            close_with(*connection, ws::kPolicyViolation, kRefusedKey);
            return;
          }
          break;
        case ws::ClientEvent::Kind::ping:
          connection->send(ws::encode_server_frame(ws::Opcode::pong, event.data));
          break;
        case ws::ClientEvent::Kind::close:
          close_with(*connection, ws::kNormalClosure, "");
          return;
        case ws::ClientEvent::Kind::fault:
          close_with(*connection, event.close_code, event.data);
          return;
      }
    }
    // An open channel waits as long as the page stays; before the key, only a moment.
    const auto n = connection->receive(chunk.data(), chunk.size(), ready ? platform::kNoDeadline : key_deadline);
    if (n == 0) {
      if (!ready && Clock::now() >= key_deadline) close_with(*connection, ws::kPolicyViolation, kKeyTooLate);
      return;
    }
    arrived = std::string_view(chunk.data(), n);
  }
}

bool SocketChannel::handle_message(const Connection& connection, std::string_view text, bool& ready) {
  const auto message = read_json(text);
  if (!ready) {
    if (!message || !carries_launch_key(*message, rules_.key)) return false;
    ready = true;
    connection->keep();
    send_text(*connection, R"({"ready":true})");
    return true;
  }
  // The call's id; one given twice names no one call.
  nlohmann::json id;
  if (message && message->value.is_object() && message->repeated_key != std::vector<std::string>{"id"}) {
    const auto given = message->value.find("id");
    if (given != message->value.end() && given->is_number_integer()) id = *given;
  }
  const auto call = message ? read_command_call(*message) : std::nullopt;
  if (!call || id.is_null()) {
    send_text(*connection, answer_text(id, Outcome::failure(kMalformed)));
    return true;
  }
  OutcomeCallback answer = [connection, id](Outcome outcome) { send_text(*connection, answer_text(id, outcome)); };
  if (first_answer_ && first_answer_(*call, answer)) return true;
  dispatcher_.dispatch(*call, std::move(answer));
  return true;
}

}  // namespace tarn
