#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>

#include "app_identity.h"
#include "bridge/dispatcher.h"
#include "bridge/launch_key.h"
#include "bridge/loopback_host.h"
#include "bridge/socket_channel.h"
#include "faces/faces.h"
#include "faces/ui_assets.h"

namespace tarn {
namespace {

constexpr const char* kJson = "application/json";

std::string dump(const nlohmann::json& v) { return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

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

void refuse(httplib::Response& res, int status, const std::string& sentence) {
  res.status = status;
  res.set_content(dump(sentence), kJson);
}

struct ServeOptions {
  int port = 0;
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

httplib::Server* running_server = nullptr;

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

  httplib::Server server;
  // Each bridge call waits for its worker; enough handler threads keep many calls in flight.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  // An answer goes out as a header write and a body write; without this the body
  // waits for the browser's delayed acknowledgement of the header (about 40 ms).
  server.set_tcp_nodelay(true);
  int port = 0;
  std::unique_ptr<SocketChannel> channel;
  int channel_port = 0;
  std::string policy = kContentSecurityPolicy;

  // Only requests addressed to this loopback address and port are answered, so a page of
  // another site cannot reach the bridge through a name that resolves here.
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    if (!is_own_loopback_host(host, port)) {
      refuse(res, 403, "This address is not served.");
      return httplib::Server::HandlerResponse::Handled;
    }
    res.set_header("Content-Security-Policy", policy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
    return httplib::Server::HandlerResponse::Unhandled;
  });

  auto key_ok = [&](const httplib::Request& req, httplib::Response& res) {
    if (keys_match(key, req.get_header_value("X-Tarn-Key"))) return true;
    refuse(res, 403, "The call was refused: it did not carry this launch's key.");
    return false;
  };

  server.Post("/api/invoke", [&](const httplib::Request& req, httplib::Response& res) {
    if (!key_ok(req, res)) return;
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("cmd") || !body["cmd"].is_string()) {
      refuse(res, 400, "The call was malformed: expected {\"cmd\": name, \"args\": object}.");
      return;
    }
    const auto args_it = body.find("args");
    const nlohmann::json call_args = args_it == body.end() ? nlohmann::json::object() : *args_it;
    const Outcome outcome = dispatcher.call(body["cmd"].get<std::string>(), call_args);
    // Spliced as text: a long answer is not parsed and written again.
    const std::string answer =
        std::string(outcome.ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":") + outcome.dump() + "}";
    res.set_content(answer, kJson);
  });

  server.Post("/api/shell", [&](const httplib::Request& req, httplib::Response& res) {
    if (!key_ok(req, res)) return;
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    const std::string op = body.is_object() && body.contains("op") && body["op"].is_string() ? body["op"].get<std::string>() : "";
    if (op == "channel") {
      res.set_content(dump({{"ok", true}, {"value", channel_port > 0 ? nlohmann::json({{"port", channel_port}}) : nlohmann::json()}}), kJson);
      return;
    }
    if (op == "startFolder") {
      res.set_content(dump({{"ok", true}, {"value", options->start_folder ? nlohmann::json(*options->start_folder) : nlohmann::json()}}), kJson);
      return;
    }
    refuse(res, 400, "Unknown shell operation: " + op);
  });

  server.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.matches[1];
    if (path.empty()) path = "index.html";
    const auto asset = find_ui_asset(path);
    if (!asset) {
      res.status = 404;
      res.set_content("Not found", "text/plain; charset=utf-8");
      return;
    }
    res.set_content(std::string(asset->bytes), std::string(asset->content_type));
  });

  // The listening socket is this launch's alone: a shared port would hand part of
  // the calls, and the key they carry, to whichever process shares it.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof(yes));
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
#endif
  });
  if (options->port == 0)
    port = server.bind_to_any_port("127.0.0.1");
  else
    port = server.bind_to_port("127.0.0.1", options->port) ? options->port : -1;
  if (port <= 0) {
    std::fprintf(stderr, "Tarn could not listen on 127.0.0.1%s.\n",
                 options->port ? (":" + std::to_string(options->port)).c_str() : "");
    return 1;
  }
  // The page's calls go over a WebSocket when it can open one: a call then costs one message
  // each way instead of a request. The HTTP endpoint stays for everything else.
  channel = std::make_unique<SocketChannel>(
      dispatcher, SocketChannel::Rules{key, {"http://127.0.0.1:" + std::to_string(port), "http://localhost:" + std::to_string(port)}});
  channel_port = channel->start();
  policy = policy_with_channel(channel_port);
  std::printf("http://127.0.0.1:%d/#key=%s\n", port, percent_encode(key).c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "%s %s is serving its interface on 127.0.0.1 only. Open the address above in a browser; press Ctrl+C to stop.\n",
               kProductName, kVersion);

  running_server = &server;
  std::signal(SIGINT, [](int) { if (running_server) running_server->stop(); });
  std::signal(SIGTERM, [](int) { if (running_server) running_server->stop(); });
  server.listen_after_bind();
  running_server = nullptr;
  std::_Exit(0);
}

}  // namespace tarn
