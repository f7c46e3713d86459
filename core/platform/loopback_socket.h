#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Plain stream sockets on the loopback address, for servers of this program's own.
namespace tarn::platform {

struct LoopbackListener {
  int socket = -1;
  int port = 0;
};

// Listens on 127.0.0.1 and a free port chosen by the system.
std::optional<LoopbackListener> listen_on_loopback();

// Waits for the next connection; -1 once the listener has been shut.
int accept_connection(int listener);

// Reads what has arrived (waiting for at least one byte); 0 at the end of the stream or on an error.
std::size_t receive_some(int connection, char* buffer, std::size_t capacity);

// Writes every byte; false when the peer has gone.
bool send_all(int connection, std::string_view bytes);

// Ends the sending direction: the peer reads the end of the stream after what was sent.
void shut_sending(int socket);

// Makes a blocked receive give up after `milliseconds`, returning 0; 0 waits without limit.
void limit_receive_wait(int socket, int milliseconds);

// Ends both directions, waking a thread blocked on the socket; the socket stays open.
void shut_socket(int socket);
void close_socket(int socket);

}  // namespace tarn::platform
