/*
 * Serves a bare Git repository over HTTP on loopback for tests, behind Basic authentication.
 * Requests under /repo.git that carry the expected Authorization header are handed to
 * git-http-backend as a CGI child, and its output is turned back into the HTTP response. The
 * constructor finds Git's exec path, builds the expected header, registers one handler for GET and
 * POST, binds a free port and listens on its own thread, waiting until the server runs. The
 * destructor stops the server and joins that thread.
 */
#include "support/git_http_server.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <variant>

#include "platform/child_process.h"

namespace tarn::test {
namespace {

constexpr const char* kPrefix = "/repo.git";

std::string git_exec_path() {
  platform::ChildSpec spec;
  spec.program = "git";
  spec.args = {"--exec-path"};
  auto run = platform::run_child(spec);
  auto* exit = std::get_if<platform::ChildExit>(&run);
  // Throws when git cannot be run or exits with a non-zero code.
  if (!exit || exit->code != 0) throw std::runtime_error("git --exec-path failed");
  std::string path = exit->out;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

// Standard base64 with = padding. For "ab", the loop does not run; the two bytes form 0x616200,
// whose 6-bit groups 24, 22 and 8 give "YWI" and one =, so the result is "YWI=".
std::string base64(const std::string& text) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Whole three-byte groups are taken while at least three bytes remain.
  for (; i + 2 < text.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8) |
                       static_cast<unsigned char>(text[i + 2]);
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], kAlphabet[n & 63]};
  }
  // One byte left gives two characters and two =; two bytes left give three characters and one =.
  if (i + 1 == text.size()) {
    const unsigned n = static_cast<unsigned char>(text[i]) << 16;
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == text.size()) {
    const unsigned n = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8);
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
  }
  return out;
}

// Copies a CGI answer (header lines, a blank line, the body) into the response.
void answer_from_cgi(const std::string& output, httplib::Response& res) {
  // A blank line may be written as CRLF or as LF, and whichever comes first ends the headers. For
  // "Status: 200\n\nbody", split is 11 and the body starts at 13.
  std::size_t split = output.find("\r\n\r\n");
  std::size_t body_start = split == std::string::npos ? std::string::npos : split + 4;
  if (const auto lf = output.find("\n\n"); lf != std::string::npos && (split == std::string::npos || lf < split)) {
    split = lf;
    body_start = lf + 2;
  }
  // Output without a blank line has no header block, so 502 is answered.
  if (split == std::string::npos) {
    res.status = 502;
    return;
  }
  std::string content_type = "application/octet-stream";
  std::size_t line_start = 0;
  while (line_start < split) {
    auto line_end = output.find('\n', line_start);
    // The last header line ends at the split even if no newline closes it.
    if (line_end == std::string::npos || line_end > split) line_end = split;
    std::string line = output.substr(line_start, line_end - line_start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line_start = line_end + 1;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // stoi reads the leading number, so "404 Not Found" gives 404. Content-Length is not copied;
    // the body is set whole below.
    if (name == "Status")
      res.status = std::stoi(value);
    else if (name == "Content-Type")
      content_type = value;
    else if (name != "Content-Length")
      res.set_header(name, value);
  }
  res.set_content(output.substr(body_start), content_type);
}

}  // namespace

// Holds the server, its listening thread and the bound port.
struct GitHttpServer::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;
};

GitHttpServer::GitHttpServer(const std::string& bare_repo, const std::string& username, const std::string& password)
    : state_(std::make_unique<State>()) {
  const std::filesystem::path repo(bare_repo);
  const std::string project_root = repo.parent_path().string();
  const std::string repo_name = "/" + repo.filename().string();
  const std::string backend = git_exec_path() + "/git-http-backend";
  // The Authorization header must equal this string exactly, for example "Basic " followed by the
  // base64 of "user:pw".
  const std::string expected = "Basic " + base64(username + ":" + password);

  auto handle = [=](const httplib::Request& req, httplib::Response& res) {
    // Only paths that begin with /repo.git are served; anything else gets 404.
    if (req.path.rfind(kPrefix, 0) != 0) {
      res.status = 404;
      return;
    }
    // A missing or different header gets 401 with a Basic challenge, which tells the client to
    // send credentials.
    if (req.get_header_value("Authorization") != expected) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"tarn-test\"");
      res.set_content("Sign in first.\n", "text/plain");
      return;
    }
    // The query string is taken from the raw target after the first '?'.
    const auto query = req.target.find('?');
    platform::ChildSpec spec;
    spec.program = backend;
    // The request body arrives already decompressed, so no content encoding is passed on.
    spec.env = {{"GIT_PROJECT_ROOT", project_root},
                {"GIT_HTTP_EXPORT_ALL", "1"},
                {"PATH_INFO", repo_name + req.path.substr(std::string(kPrefix).size())},
                {"REQUEST_METHOD", req.method},
                {"QUERY_STRING", query == std::string::npos ? std::string() : req.target.substr(query + 1)},
                {"CONTENT_TYPE", req.get_header_value("Content-Type")},
                {"CONTENT_LENGTH", std::to_string(req.body.size())},
                {"GIT_PROTOCOL", req.get_header_value("Git-Protocol")},
                {"HTTP_GIT_PROTOCOL", req.get_header_value("Git-Protocol")},
                {"REMOTE_USER", username},
                {"REMOTE_ADDR", "127.0.0.1"},
                {"GATEWAY_INTERFACE", "CGI/1.1"}};
    // The request body is given to the backend on its standard input.
    spec.input = req.body;
    auto run = platform::run_child(spec);
    auto* exit = std::get_if<platform::ChildExit>(&run);
    // Only a child that could not run gives 500; a non-zero exit still passes its output on.
    if (!exit) {
      res.status = 500;
      return;
    }
    answer_from_cgi(exit->out, res);
  };
  // The ".*" pattern matches every path, so all filtering happens in handle.
  state_->server.Get(".*", handle);
  state_->server.Post(".*", handle);
  // A port of 0 or less means the bind failed.
  state_->port = state_->server.bind_to_any_port("127.0.0.1");
  if (state_->port <= 0) throw std::runtime_error("the test Git server could not listen on 127.0.0.1");
  // The thread reaches the server through this; the destructor joins the thread before state_ is
  // destroyed.
  state_->thread = std::thread([this] { state_->server.listen_after_bind(); });
  // Stopping a server that has not started listening yet would leave its thread running.
  while (!state_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stop must come before join, because listen_after_bind returns only once the server is stopped.
GitHttpServer::~GitHttpServer() {
  state_->server.stop();
  state_->thread.join();
}

int GitHttpServer::port() const { return state_->port; }

// The URL ends in the same prefix the handler checks for.
std::string GitHttpServer::url() const { return "http://127.0.0.1:" + std::to_string(state_->port) + kPrefix; }

}  // namespace tarn::test
