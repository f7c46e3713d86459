#pragma once

#include <memory>
#include <string>

namespace tarn::test {

// A smart-HTTP Git server on 127.0.0.1 for one bare repository: `git http-backend` run as a
// CGI program behind a small HTTP server that wants Basic authentication with the given
// username and password. Pushes are allowed to an authenticated user. Stops when it goes.
class GitHttpServer {
 public:
  GitHttpServer(const std::string& bare_repo, const std::string& username, const std::string& password);
  ~GitHttpServer();
  GitHttpServer(const GitHttpServer&) = delete;
  GitHttpServer& operator=(const GitHttpServer&) = delete;

  int port() const;
  // The repository's address, such as http://127.0.0.1:40123/repo.git
  std::string url() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tarn::test
