/*
 * Runs an httplib server on a background thread for tests. The constructor binds a loopback port,
 * starts the listen loop and waits until it runs. Each GET or POST is copied into requests_ under
 * mutex_ before the caller's Answer fills the response, and requests() returns a copy taken under
 * the same lock. The destructor stops the loop and joins the thread.
 */
#include "support/loopback_server.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <strings.h>

namespace tarn::test {

// The first matching header wins when a name occurs more than once; names compare without case.
std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

bool RecordedRequest::has_header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
  return false;
}

LoopbackServer::LoopbackServer(Answer answer) : server_(std::make_unique<httplib::Server>()) {
  auto handle = [this, answer](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded{req.method, req.target, {}, req.body};
    for (const auto& [k, v] : req.headers) recorded.headers.emplace_back(k, v);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The request is stored before answer runs, so a test that reads requests() after getting
      // its reply finds that request there.
      requests_.push_back(std::move(recorded));
    }
    answer(req, res);
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("could not bind a loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only reaches a server whose loop is running.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
  server_->stop();
  thread_.join();
}

std::string LoopbackServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

LoopbackServer::Answer reply(int status, std::string body, std::string content_type) {
  return [status, body, content_type](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, content_type.c_str());
  };
}

}  // namespace tarn::test
