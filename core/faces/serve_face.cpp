#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "app_identity.h"
#include "bridge/call_text.h"
#include "bridge/dispatcher.h"
#include "bridge/early_reads.h"
#include "bridge/launch_key.h"
#include "bridge/loopback_host.h"
#include "bridge/socket_channel.h"
#include "faces/faces.h"
#include "faces/ui_assets.h"
#include "platform/loopback_socket.h"

namespace tarn {
namespace {

constexpr const char* kJson = "application/json";

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

using platform::Clock;

// The largest call body read. The page's largest calls are a file's text (`write_file`, from an
// editor that opens files of up to 2 MiB, up to six times that once escaped in JSON) and a
// repository's saved conversations (`chats_save`), which grow with every chat kept; 64 MiB is
// far beyond both and the same as the channel's longest message, yet bounds what any one
// request can make this process hold.
constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;
// The request line and headers of one request; a browser sends a few KB.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// Connections at once, each with a thread of its own. A browser opens six per server; the rest
// is room for scripts and for connections that are still to show they are wanted.
constexpr std::size_t kMaxConnections = 256;
// A connection is left this long to send its request before it may be ended to make room; a
// client on this machine sends at once unless the machine is badly overloaded.
constexpr std::chrono::seconds kSpareGrace{1};
// A kept-open connection waits this long for its next request.
constexpr std::chrono::seconds kIdleWait{5};
// A request's head must have arrived whole this long after its first byte: a deadline for the
// whole head, so a client sending it a little at a time is cut off all the same.
constexpr std::chrono::seconds kHeadWait{5};
// While a keyed call's body arrives, the most time between its bytes.
constexpr std::chrono::seconds kBodyWait{10};
// How long a refused client is left to read the answer while what it still sends is dropped.
constexpr std::chrono::seconds kClosingWait{1};

// Set by a refusal made from the headers alone: the connection then ends after the answer,
// since what the client sends next is the body that was never read, not a next request.
thread_local bool end_after_answer = false;

void refuse(httplib::Response& res, int status, const std::string& sentence) {
  res.status = status;
  res.set_content(dump_json(sentence), kJson);
}

// Why a request is refused, from its headers alone.
struct Refusal {
  int status;
  std::string sentence;
};

httplib::Server::HandlerResponse refuse_unread(httplib::Response& res, const Refusal& refusal) {
  refuse(res, refusal.status, refusal.sentence);
  res.set_header("Connection", "close");
  end_after_answer = true;
  return httplib::Server::HandlerResponse::Handled;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether a Content-Type names JSON, whatever its parameters (a charset).
bool is_json_type(std::string_view type) {
  type = trimmed(type.substr(0, type.find(';')));
  constexpr std::string_view json = "application/json";
  return type.size() == json.size() &&
         std::equal(type.begin(), type.end(), json.begin(), [](char a, char b) { return std::tolower(a) == b; });
}

// The body length a request declares: nullopt when it gives none, or gives one that is not a
// plain number, or gives it twice.
std::optional<std::uint64_t> declared_length(const httplib::Request& req) {
  if (req.get_header_value_count("Content-Length") != 1) return std::nullopt;
  const std::string text = req.get_header_value("Content-Length");
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoull(text);
}

// One connection as cpp-httplib reads and writes it, with this server's limits on the head of
// each request: its first byte within the idle wait, then all of it within the head wait and
// the size limit. The connection is spare until a head has arrived whole.
class ConnectionStream final : public httplib::Stream {
 public:
  explicit ConnectionStream(platform::ServedConnection& connection) : connection_(connection) {}

  // Starts reading the next request.
  void next_request() {
    in_head_ = true;
    head_.clear();
    head_tail_ = 0;
    deadline_ = Clock::now() + kIdleWait;
    connection_.mark_spare();
  }
  bool failed() const { return failed_; }
  // The head of the current request, byte for byte as the client sent it.
  std::string_view head() const { return head_; }

  // Reads wait themselves, within the limits above.
  bool is_readable() const override { return !failed_; }
  bool is_writable() const override { return !failed_; }

  ssize_t read(char* ptr, size_t size) override {
    if (failed_) return -1;
    if (at_ == buffered_.size()) {
      buffered_.resize(kChunk);
      at_ = 0;
      const auto n = connection_.receive(buffered_.data(), kChunk, in_head_ ? deadline_ : Clock::now() + kBodyWait);
      buffered_.resize(n);
      if (n == 0) {
        failed_ = true;
        return -1;
      }
    }
    if (!in_head_) {
      const auto n = std::min(size, buffered_.size() - at_);
      std::copy_n(buffered_.data() + at_, n, ptr);
      at_ += n;
      return static_cast<ssize_t>(n);
    }
    // The head is handed out up to its blank line and no further, so the body is read with
    // the body's limits.
    size_t n = 0;
    while (n < size && at_ < buffered_.size() && in_head_) {
      const char c = buffered_[at_++];
      ptr[n++] = c;
      if (head_.empty()) deadline_ = Clock::now() + kHeadWait;
      head_.push_back(c);
      // A blank line after a line's end, however that line ended: "\n\r\n".
      head_tail_ = c == '\n' ? (head_tail_ == 2 ? 3 : 1) : c == '\r' && head_tail_ == 1 ? 2 : 0;
      if (head_tail_ == 3) {
        in_head_ = false;
        connection_.keep();
      }
    }
    if (in_head_ && head_.size() > kMaxHeadBytes) {
      failed_ = true;
      return -1;
    }
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (failed_ || !connection_.send(std::string_view(ptr, size))) {
      failed_ = true;
      return -1;
    }
    return static_cast<ssize_t>(size);
  }

  // Every peer is on this machine's loopback; the handlers never ask which.
  void get_remote_ip_and_port(std::string&, int&) const override {}
  void get_local_ip_and_port(std::string&, int&) const override {}
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  static constexpr size_t kChunk = 16 * 1024;

  platform::ServedConnection& connection_;
  std::string buffered_;
  size_t at_ = 0;
  bool in_head_ = true;
  std::string head_;
  int head_tail_ = 0;  // how much of "\n\r\n" the head has just had
  Clock::time_point deadline_;
  bool failed_ = false;
};

// The connection whose request this thread is answering, for what cpp-httplib does not keep.
thread_local const ConnectionStream* answering = nullptr;

// cpp-httplib's routing and answers on this program's own connections: its listener has a
// backlog of five and stops for good on most accept errors, and its pool leaves a request
// that never finishes its headers holding a thread, however many wait behind it.
class BridgeServer : public httplib::Server {
 public:
  void serve_connection(platform::ServedConnection& connection) {
    ConnectionStream stream(connection);
    for (;;) {
      stream.next_request();
      end_after_answer = false;
      bool client_closes = false;
      answering = &stream;
      const bool answered = process_request(stream, false, client_closes, nullptr);
      answering = nullptr;
      if (end_after_answer) {
        connection.mark_spare();
        connection.finish(Clock::now() + kClosingWait);
        return;
      }
      if (!answered || client_closes || stream.failed()) return;
    }
  }
};

struct ServeOptions {
  std::optional<int> port;  // none: this user's default port, or a free one when it is taken
  std::optional<std::string> start_folder;
};

std::optional<ServeOptions> parse_options(const std::vector<std::string>& args) {
  ServeOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--port" && i + 1 < args.size()) {
      char* end = nullptr;
      const long port = std::strtol(args[++i].c_str(), &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) return std::nullopt;
      options.port = static_cast<int>(port);
    } else if (!args[i].empty() && args[i][0] != '-' && !options.start_folder) {
      options.start_folder = absolute_folder(args[i]);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// With a start folder, each load of the page starts the reads of that folder's first History,
// so that Git works while the browser fetches and runs the page; the page's first identical
// calls are answered from them. A later load starts afresh.
class PageLoadReads {
 public:
  PageLoadReads(const Dispatcher& dispatcher, std::optional<std::string> folder)
      : dispatcher_(dispatcher), folder_(std::move(folder)) {}

  void page_requested() {
    if (!folder_) return;
    auto reads = std::make_shared<EarlyReads>(dispatcher_, *folder_);
    std::lock_guard lock(mutex_);
    current_ = std::move(reads);
  }

  // Answers from the current load's reads when it can (see `EarlyReads::answer`).
  bool answer(const CommandCall& call, OutcomeCallback& done) {
    const auto reads = current();
    return reads && reads->answer(call, done);
  }

  // The folder the page should open: the repository's top folder once `open_repo` said it.
  std::optional<std::string> start_folder() {
    const auto reads = current();
    if (!reads) return folder_;
    std::promise<std::string> opened;
    auto answer = opened.get_future();
    reads->when_opened([&opened](const std::string& folder) { opened.set_value(folder); });
    return answer.get();
  }

 private:
  std::shared_ptr<EarlyReads> current() {
    std::lock_guard lock(mutex_);
    return current_;
  }

  const Dispatcher& dispatcher_;
  const std::optional<std::string> folder_;
  std::mutex mutex_;
  std::shared_ptr<EarlyReads> current_;
};

// A load of the page by the user: a navigation typed, reloaded or followed within the page's
// own site. Any other site's page can ask for the address too (an image, say), and must not
// set Git to work by doing so.
bool is_own_page_load(const httplib::Request& req) {
  const std::string site = req.get_header_value("Sec-Fetch-Site");
  return req.get_header_value("Sec-Fetch-Dest") == "document" && (site == "none" || site == "same-origin");
}

platform::ConnectionService* running_service = nullptr;

// The page's policy, letting it also reach the bridge's WebSocket on `channel_port`.
std::string policy_with_channel(int channel_port) {
  std::string policy = kContentSecurityPolicy;
  if (channel_port <= 0) return policy;
  const std::string own = "connect-src 'self'";
  const auto at = policy.find(own);
  if (at == std::string::npos) return policy;
  const std::string port = std::to_string(channel_port);
  policy.insert(at + own.size(), " ws://127.0.0.1:" + port + " ws://localhost:" + port);
  return policy;
}

}  // namespace

int run_serve_face(const std::vector<std::string>& args) {
  const auto options = parse_options(args);
  if (!options) {
    std::fprintf(stderr, "Usage: tarn serve [--port N] [folder]\n");
    return 2;
  }
  const std::string key = make_launch_key();
  Dispatcher dispatcher;
  register_all_commands(dispatcher);
  PageLoadReads page_load_reads(dispatcher, options->start_folder);

  BridgeServer server;
  // The library's own check, behind the one made from the headers below.
  server.set_payload_max_length(kMaxBodyBytes);
  int port = 0;
  std::unique_ptr<SocketChannel> channel;
  int channel_port = 0;
  std::string policy = kContentSecurityPolicy;

  // Everything a request is refused for is known from its headers, so a refused body is never
  // read: not even a page of another site, which may send any amount as text, can make this
  // process hold it.
  auto refusal = [&](const httplib::Request& req) -> std::optional<Refusal> {
    // Only requests addressed to this loopback address and port are answered, so a page of
    // another site cannot reach the bridge through a name that resolves here.
    if (!is_own_loopback_host(req.get_header_value("Host"), port)) return Refusal{403, "This address is not served."};
    if (req.method == "GET" || req.method == "HEAD") return std::nullopt;
    if (req.method != "POST") return Refusal{405, "Only GET and POST requests are served."};
    if (req.path != "/api/invoke" && req.path != "/api/shell") return Refusal{404, "Not found"};
    if (!answering || !head_carries_launch_key(answering->head(), key))
      return Refusal{403, "The call was refused: it did not carry this launch's key."};
    // Other sites' pages may send text without asking first; JSON they may not.
    if (!is_json_type(req.get_header_value("Content-Type")))
      return Refusal{415, "The call was refused: it was not sent as application/json."};
    const auto length = declared_length(req);
    if (!length || req.has_header("Transfer-Encoding"))
      return Refusal{411, "The call was refused: it did not give its length."};
    if (*length > kMaxBodyBytes) return Refusal{413, "The call was refused: it is longer than 64 MiB."};
    return std::nullopt;
  };
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    if (const auto refused = refusal(req)) return refuse_unread(res, *refused);
    res.set_header("Content-Security-Policy", policy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
    // No body is read for these; one sent all the same must not pass for a next request.
    const bool sends_body =
        req.has_header("Transfer-Encoding") || (req.has_header("Content-Length") && declared_length(req) != 0u);
    if (req.method != "POST" && sends_body) end_after_answer = true;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // A client that asks before sending its body is told to send it only when it will be read.
  server.set_expect_100_continue_handler([&](const httplib::Request& req, httplib::Response& res) {
    const auto refused = refusal(req);
    if (!refused) return 100;
    refuse_unread(res, *refused);
    return refused->status;
  });

  server.Post("/api/invoke", [&](const httplib::Request& req, httplib::Response& res) {
    const auto message = read_json(req.body);
    const auto call = message ? read_command_call(*message) : std::nullopt;
    if (!call) {
      refuse(res, 400, "The call was malformed: expected {\"cmd\": name, \"args\": object}.");
      return;
    }
    std::promise<Outcome> early;
    OutcomeCallback answered = [&early](Outcome outcome) { early.set_value(std::move(outcome)); };
    if (page_load_reads.answer(*call, answered)) {
      res.set_content(answer_text(early.get_future().get()), kJson);
      return;
    }
    res.set_content(answer_text(dispatcher.call(*call)), kJson);
  });

  server.Post("/api/shell", [&](const httplib::Request& req, httplib::Response& res) {
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    const std::string op = body.is_object() && body.contains("op") && body["op"].is_string() ? body["op"].get<std::string>() : "";
    if (op == "channel") {
      const auto value = channel_port > 0 ? nlohmann::ordered_json({{"port", channel_port}}) : nlohmann::ordered_json();
      res.set_content(answer_text(Outcome::success(value)), kJson);
      return;
    }
    if (op == "startFolder") {
      const auto folder = page_load_reads.start_folder();
      res.set_content(answer_text(Outcome::success(folder ? nlohmann::ordered_json(*folder) : nlohmann::ordered_json())), kJson);
      return;
    }
    refuse(res, 400, "Unknown shell operation: " + op);
  });

  server.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.matches[1];
    if (path.empty()) path = "index.html";
    if (path == "index.html" && is_own_page_load(req)) page_load_reads.page_requested();
    const std::string accept_encoding = req.get_header_value("Accept-Encoding");
    // cpp-httplib compresses a text body after the handler whenever the request accepts
    // Brotli or gzip, whatever Content-Encoding says, and takes half a second over the main
    // script: the assets are compressed at build time instead, so the library must not see
    // that header. The request is this connection's own and is not read after the answer.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    const auto asset = find_ui_asset(path);
    if (!asset) {
      res.status = 404;
      res.set_content("Not found", "text/plain; charset=utf-8");
      return;
    }
    const UiAssetForm form = choose_ui_asset_form(*asset, accept_encoding);
    if (!form.encoding.empty()) res.set_header("Content-Encoding", std::string(form.encoding));
    if (!asset->brotli.empty() || !asset->gzip.empty()) res.set_header("Vary", "Accept-Encoding");
    if (asset->immutable) {
      // Its name changes with its content: a browser may keep it for good.
      res.headers.erase("Cache-Control");
      res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    }
    res.set_content(std::string(form.bytes), std::string(asset->content_type));
  });

  platform::ConnectionService service({kMaxConnections, kSpareGrace}, [&server](const auto& connection) {
    server.serve_connection(*connection);
  });
  const int usual = platform::default_serve_port();
  if (options->port) {
    port = service.listen(*options->port);
    if (port <= 0) {
      std::fprintf(stderr, "Tarn could not listen on 127.0.0.1%s.\n",
                   *options->port ? (":" + std::to_string(*options->port)).c_str() : "");
      return 1;
    }
  } else {
    port = service.listen(usual);
    if (port <= 0) {
      port = service.listen(0);
      if (port <= 0) {
        std::fprintf(stderr, "Tarn could not listen on 127.0.0.1.\n");
        return 1;
      }
      std::fprintf(stderr,
                   "Port %d, where Tarn keeps its browser page for you, is taken: serving on port %d instead. "
                   "Tabs, recent repositories, settings and drafts that the browser keeps for port %d don't show here.\n",
                   usual, port, usual);
    }
  }
  // The page's calls go over a WebSocket when it can open one: a call then costs one message
  // each way instead of a request. The HTTP endpoint stays for everything else.
  channel = std::make_unique<SocketChannel>(
      dispatcher, SocketChannel::Rules{key, {"http://127.0.0.1:" + std::to_string(port), "http://localhost:" + std::to_string(port)}},
      [&page_load_reads](const CommandCall& call, OutcomeCallback& done) { return page_load_reads.answer(call, done); });
  channel_port = channel->start();
  policy = policy_with_channel(channel_port);
  std::printf("http://127.0.0.1:%d/#key=%s\n", port, percent_encode(key).c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "%s %s is serving its interface on 127.0.0.1 only. Open the address above in a browser; press Ctrl+C to stop.\n",
               kProductName, kVersion);
  if (!options->port && port == usual)
    std::fprintf(stderr, "Without --port it serves on port %d each time, so the browser keeps your tabs, settings and drafts across restarts.\n", port);

  running_service = &service;
  std::signal(SIGINT, [](int) { if (running_service) running_service->interrupt(); });
  std::signal(SIGTERM, [](int) { if (running_service) running_service->interrupt(); });
  service.run();
  std::_Exit(0);
}

}  // namespace tarn
