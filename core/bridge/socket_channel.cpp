#include "bridge/socket_channel.h"

#include <algorithm>

#include "bridge/launch_key.h"
#include "bridge/loopback_host.h"
#include "bridge/websocket_frames.h"
#include "platform/loopback_socket.h"

namespace tarn {

namespace ws = websocket;

struct ChannelConnection {
  explicit ChannelConnection(int s) : socket(s) {}
  ~ChannelConnection() { platform::close_socket(socket); }

  // Answers come from the workers of several commands at once; each frame goes out whole.
  bool send(std::string_view bytes) {
    std::lock_guard lock(write_lock);
    return platform::send_all(socket, bytes);
  }
  bool send_text(std::string_view text) { return send(ws::encode_server_frame(ws::Opcode::text, text)); }

  const int socket;
  std::mutex write_lock;
};

namespace {

constexpr std::size_t kMaxOpeningBytes = 16 * 1024;
// A connection that does not finish its opening request in this time is closed.
constexpr int kOpeningWaitMs = 10'000;
constexpr std::size_t kMaxMessageBytes = 64 * 1024 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;

constexpr const char* kMalformed = "The call was malformed: expected {\"id\": number, \"cmd\": name, \"args\": object}.";
constexpr const char* kRefusedKey = "The channel was refused: it did not carry this launch's key.";

std::string dump(const nlohmann::ordered_json& v) {
  return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Sends a close frame and waits a moment for the peer's end of the stream before the socket
// is closed: closing with the peer's bytes unread would reset the connection and could lose
// the close frame, and with it the reason.
void close_with(ChannelConnection& connection, std::uint16_t code, std::string_view reason) {
  connection.send(ws::encode_close_frame(code, reason));
  platform::shut_sending(connection.socket);
  platform::limit_receive_wait(connection.socket, 2000);
  char sink[4096];
  while (platform::receive_some(connection.socket, sink, sizeof(sink)) > 0) {
  }
}

}  // namespace

SocketChannel::SocketChannel(const Dispatcher& dispatcher, Rules rules)
    : dispatcher_(dispatcher), rules_(std::move(rules)) {}

SocketChannel::~SocketChannel() { stop(); }

int SocketChannel::start() {
  const auto listener = platform::listen_on_loopback();
  if (!listener) return 0;
  listener_ = listener->socket;
  port_ = listener->port;
  acceptor_ = std::thread([this] { accept_loop(); });
  return port_;
}

void SocketChannel::stop() {
  {
    std::lock_guard lock(connections_lock_);
    if (stopping_ || listener_ < 0) return;
    stopping_ = true;
  }
  platform::shut_socket(listener_);
  if (acceptor_.joinable()) acceptor_.join();
  platform::close_socket(listener_);
  std::vector<std::pair<std::weak_ptr<ChannelConnection>, std::thread>> connections;
  {
    std::lock_guard lock(connections_lock_);
    connections.swap(connections_);
  }
  for (auto& [weak, thread] : connections) {
    if (auto connection = weak.lock()) platform::shut_socket(connection->socket);
    if (thread.joinable()) thread.join();
  }
}

void SocketChannel::accept_loop() {
  for (;;) {
    const int socket = platform::accept_connection(listener_);
    if (socket < 0) return;
    auto connection = std::make_shared<ChannelConnection>(socket);
    std::lock_guard lock(connections_lock_);
    if (stopping_) return;
    // Connections that have ended leave their thread to be joined here, not kept for good.
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (it->first.expired()) {
        it->second.join();
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
    connections_.emplace_back(connection, std::thread([this, connection] { serve(connection); }));
  }
}

bool SocketChannel::opening_accepted(const std::shared_ptr<ChannelConnection>& connection, std::string& rest) {
  platform::limit_receive_wait(connection->socket, kOpeningWaitMs);
  std::string head;
  char chunk[4096];
  std::size_t end;
  while ((end = head.find("\r\n\r\n")) == std::string::npos) {
    if (head.size() > kMaxOpeningBytes) return false;
    const auto n = platform::receive_some(connection->socket, chunk, sizeof(chunk));
    if (n == 0) return false;
    head.append(chunk, n);
  }
  rest = head.substr(end + 4);
  const auto request = ws::parse_opening_request(std::string_view(head).substr(0, end));
  auto refuse = [&](int status, const char* reason, const char* body) {
    connection->send(ws::refusal_answer(status, reason, body));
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

void SocketChannel::serve(const std::shared_ptr<ChannelConnection>& connection) {
  std::string rest;
  if (!opening_accepted(connection, rest)) {
    platform::shut_socket(connection->socket);
    return;
  }
  // An open channel waits as long as the page stays.
  platform::limit_receive_wait(connection->socket, 0);
  ws::ClientStream stream(kMaxMessageBytes);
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
    const auto n = platform::receive_some(connection->socket, chunk.data(), chunk.size());
    if (n == 0) return;
    arrived = std::string_view(chunk.data(), n);
  }
}

bool SocketChannel::handle_message(const std::shared_ptr<ChannelConnection>& connection, std::string_view text,
                                   bool& ready) {
  const auto message = nlohmann::json::parse(text, nullptr, false);
  if (!ready) {
    const bool keyed = message.is_object() && message.contains("key") && message["key"].is_string() &&
                       keys_match(rules_.key, message["key"].get<std::string>());
    if (!keyed) return false;
    ready = true;
    connection->send_text(R"({"ready":true})");
    return true;
  }
  const nlohmann::json id = message.is_object() && message.contains("id") && message["id"].is_number_integer()
                                ? message["id"]
                                : nlohmann::json();
  const auto args = message.is_object() ? message.find("args") : message.end();
  const bool well_formed = !id.is_null() && message.contains("cmd") && message["cmd"].is_string() &&
                           (args == message.end() || args->is_object());
  if (!well_formed) {
    connection->send_text(dump(nlohmann::ordered_json{{"id", id}, {"ok", false}, {"error", kMalformed}}));
    return true;
  }
  const std::string head = "{\"id\":" + dump(id);
  dispatcher_.dispatch(message["cmd"].get<std::string>(), args == message.end() ? nlohmann::json::object() : *args,
                       [connection, head](Outcome outcome) {
                         // Spliced as text, as the HTTP answers are: a long answer is not parsed again.
                         connection->send_text(head + (outcome.ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"error\":") +
                                               outcome.dump() + "}");
                       });
  return true;
}

}  // namespace tarn
