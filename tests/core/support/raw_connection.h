#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::test {

// A plain TCP connection to 127.0.0.1, for speaking HTTP by hand.
// Connects `socket` to 127.0.0.1:`port`, with reads that give up after `receive_timeout_ms`;
// whether it connected.
bool connect_to_loopback(int socket, int port, int receive_timeout_ms);

class RawConnection {
 public:
  // Reads give up after `receive_timeout_ms` without a byte.
  explicit RawConnection(int port, int receive_timeout_ms = 5000);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  int socket() const { return socket_; }
  // False once the peer has gone.
  bool send(std::string_view bytes);
  // Everything until the peer ends the stream, or until a read times out.
  std::string read_to_end();
  // Whether the peer has ended the stream (or reset it), reading and dropping what came before.
  bool ended_within(int milliseconds);
  // One HTTP answer: its head, and the body its Content-Length gives; empty when none came.
  std::string read_answer();

 private:
  bool fill();

  int socket_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

// The status line of an HTTP answer, without its line end.
std::string status_line(const std::string& answer);
// The body of an HTTP answer.
std::string answer_body(const std::string& answer);

// Raises this process's descriptor limit to at least `count`, as far as the hard limit allows.
void allow_descriptors(std::size_t count);

}  // namespace tarn::test
