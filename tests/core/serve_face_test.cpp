/*
 * Tests the HTTP face and the WebSocket channel of a running tarn. `ServedTarn` starts a server
 * with a launch key, and `RawConnection` exchanges raw bytes with its port. The tests check
 * refusals decided from headers alone, a bounded memory cost for an unkeyed endless body, and
 * keyed JSON calls including an 8 MiB save and load. They also check that slow or idle connections
 * do not hold up the page's calls, that duplicate JSON fields are refused the same way over both
 * transports, and that 500 simultaneous calls are all answered. Tests that hold hundreds of
 * sockets first raise the descriptor limit with `allow_descriptors`.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/raw_connection.h"
#include "support/served_tarn.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"
#include "support/websocket_client.h"

namespace tarn {
namespace {

using test::answer_body;
using test::keyed_call;
using test::RawConnection;
using test::ServedTarn;
using test::status_line;

// The answer body expected for every call refused for lacking the key, written as a JSON string
// with its quotes.
const std::string kNoKey = R"("The call was refused: it did not carry this launch's key.")";
const std::string kVersionCall = R"({"cmd":"app_version"})";

// Every byte as "%" and two hex digits.
std::string percent_encoded(const std::string& text) {
  std::string out;
  // Each byte becomes three characters, high nibble then low, so 'A' (0x41) gives "%41". An
  // encoded key therefore never equals the raw key, and the case below expects the header to be
  // compared literally.
  for (const unsigned char c : text) out += "%" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
  return out;
}

TEST(ServeFace, RefusesCallsFromTheirHeadersAlone) {
  ServedTarn tarn;
  ASSERT_EQ(tarn.failure(), "");
  // The Host header names the served host itself; only the last case replaces it.
  const std::string host = "Host: " + tarn.host() + "\r\n";
  const std::string key = "X-Tarn-Key: " + tarn.key() + "\r\n";
  const std::string json = "Content-Type: application/json\r\n";
  // Declared and never sent: every answer has to come from the headers.
  const std::string huge = "Content-Length: 2147483648\r\n";
  const std::string not_json = R"("The call was refused: it was not sent as application/json.")";
  const std::string no_length = R"("The call was refused: it did not give its length.")";
  struct Case {
    const char* name;
    std::string head;
    std::string status;
    std::string body;
  };
  // The expected statuses show the key is judged before the type, since an unkeyed text call gets
  // 403 and not 415. They also show the type is judged before the length, since a keyed text call
  // with a 2 GiB length gets 415 and not 413. 67108865 is 64 MiB plus one byte.
  const std::vector<Case> cases = {
      {"text from another site's page", "POST /api/invoke HTTP/1.1\r\n" + host + "Content-Type: text/plain;charset=UTF-8\r\n" + huge,
       "403", kNoKey},
      {"a wrong key", "POST /api/invoke HTTP/1.1\r\n" + host + "X-Tarn-Key: " + std::string(20, 'x') + "\r\n" + json + huge,
       "403", kNoKey},
      {"the key percent-encoded", "POST /api/invoke HTTP/1.1\r\n" + host + "X-Tarn-Key: " + percent_encoded(tarn.key()) + "\r\n" +
                                      json + huge,
       "403", kNoKey},
      {"the key given twice", "POST /api/invoke HTTP/1.1\r\n" + host + key + key + json + huge, "403", kNoKey},
      {"a shell operation without a key", "POST /api/shell HTTP/1.1\r\n" + host + json + huge, "403", kNoKey},
      {"keyed, as text", "POST /api/invoke HTTP/1.1\r\n" + host + key + "Content-Type: text/plain\r\n" + huge, "415", not_json},
      {"keyed, without a type", "POST /api/invoke HTTP/1.1\r\n" + host + key + huge, "415", not_json},
      {"keyed, in chunks", "POST /api/invoke HTTP/1.1\r\n" + host + key + json + "Transfer-Encoding: chunked\r\n", "411",
       no_length},
      {"keyed, without a length", "POST /api/invoke HTTP/1.1\r\n" + host + key + json, "411", no_length},
      {"keyed, a byte over 64 MiB", "POST /api/invoke HTTP/1.1\r\n" + host + key + json + "Content-Length: 67108865\r\n", "413",
       R"("The call was refused: it is longer than 64 MiB.")"},
      {"another method", "PUT /api/invoke HTTP/1.1\r\n" + host + key + json + huge, "405",
       R"("Only GET and POST requests are served.")"},
      {"another path", "POST /api/other HTTP/1.1\r\n" + host + key + json + huge, "404", R"("Not found")"},
      {"a name resolving here", "POST /api/invoke HTTP/1.1\r\nHost: attacker.test:" + std::to_string(tarn.port()) + "\r\n" + key +
                                    json + huge,
       "403", R"("This address is not served.")"},
  };
  for (const auto& c : cases) {
    // A fresh connection for each case, because the server is expected to close each one after
    // refusing it.
    RawConnection connection(tarn.port());
    ASSERT_TRUE(connection.connected()) << c.name;
    // The extra "\r\n" ends the head; the declared body never follows.
    connection.send(c.head + "\r\n");
    // The whole answer and then the end of the connection, while the body is still unsent.
    const std::string answer = connection.read_to_end();
    // The first 12 characters are "HTTP/1.1 " and the three-digit status, so the reason phrase is
    // not compared.
    EXPECT_EQ(status_line(answer).substr(0, 12), "HTTP/1.1 " + c.status) << c.name << "\n" << answer;
    EXPECT_EQ(answer_body(answer), c.body) << c.name;
    // No refusal may carry any Access-Control header.
    EXPECT_EQ(answer.find("Access-Control-"), std::string::npos) << c.name;
  }
}

TEST(ServeFace, AnEndlessBodyWithoutAKeyIsDroppedAsItComes) {
  ServedTarn tarn;
  ASSERT_EQ(tarn.failure(), "");
  // The baseline that the peak below is compared with; it must be read before the body starts
  // flowing.
  const long resident_before = tarn.status_kib("VmRSS");
  ASSERT_GT(resident_before, 0);
  RawConnection connection(tarn.port());
  connection.send("POST /api/invoke HTTP/1.1\r\nHost: " + tarn.host() +
                  "\r\nContent-Type: text/plain\r\nContent-Length: 2147483648\r\n\r\n");
  const std::string answer = connection.read_answer();
  ASSERT_EQ(status_line(answer), "HTTP/1.1 403 Forbidden") << answer;
  EXPECT_EQ(answer_body(answer), kNoKey);
  // The body, sent all the same until the server closes.
  const std::string chunk(1 << 20, 'x');
  std::size_t sent = 0;
  while (sent < (std::size_t{2} << 30) && connection.send(chunk)) sent += chunk.size();
  const long peak = tarn.status_kib("VmHWM");
  // The peak, in KiB, may grow by less than 32 MiB (32 * 1024), far below the 2 GiB offered, so
  // the body must not be held in memory.
  EXPECT_LT(peak - resident_before, 32 * 1024) << "after " << (sent >> 20) << " MiB sent";
}

TEST(ServeFace, KeyedJsonCallsUpToTheLimitAreAnswered) {
  test::TempFolder data;
  // XDG_DATA_HOME points at a temporary folder given to the server's environment, for the save and
  // load below.
  ServedTarn tarn({{"XDG_DATA_HOME", data.path()}});
  ASSERT_EQ(tarn.failure(), "");
  {
    // Two calls on one kept-open connection, the first with a charset after its type.
    RawConnection connection(tarn.port());
    // A mixed-case type followed by a charset parameter must still count as JSON.
    connection.send("POST /api/invoke HTTP/1.1\r\nHost: " + tarn.host() +
                    "\r\nContent-Type: Application/JSON; charset=utf-8\r\nX-Tarn-Key: " + tarn.key() +
                    "\r\nContent-Length: " + std::to_string(kVersionCall.size()) + "\r\n\r\n" + kVersionCall);
    const std::string first = connection.read_answer();
    EXPECT_EQ(status_line(first), "HTTP/1.1 200 OK") << first;
    EXPECT_TRUE(answer_body(first).starts_with(R"({"ok":true,"value":")")) << first;
    // The second call on the same connection must get the same answer, so the connection stays
    // usable after the first.
    connection.send(keyed_call(tarn, kVersionCall));
    EXPECT_EQ(answer_body(connection.read_answer()), answer_body(first));
  }
  // A long history of conversations, four times the longest text the editor opens, is saved
  // and read back whole.
  const std::string history(8 << 20, 'c');
  RawConnection saving(tarn.port(), 60'000);
  saving.send(keyed_call(tarn, nlohmann::json{{"cmd", "chats_save"}, {"args", {{"repo", "/r"}, {"data", history}}}}.dump()));
  EXPECT_EQ(answer_body(saving.read_to_end()), R"({"ok":true,"value":null})");
  RawConnection loading(tarn.port(), 60'000);
  loading.send(keyed_call(tarn, R"({"cmd":"chats_load","args":{"repo":"/r"}})"));
  // `EXPECT_TRUE` with `==` keeps 8 MiB strings out of the failure message, which `EXPECT_EQ`
  // would print.
  EXPECT_TRUE(answer_body(loading.read_to_end()) == R"({"ok":true,"value":")" + history + "\"}");
}

TEST(ServeFace, HeadersSentALineAtATimeDoNotHoldUpAKeyedCall) {
  ServedTarn tarn;
  ASSERT_EQ(tarn.failure(), "");
  // 300 slow connections plus the keyed call need more descriptors than a default limit may give.
  test::allow_descriptors(2048);
  // More than the connections served at once.
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 300; ++i) {
    slow.push_back(std::make_unique<RawConnection>(tarn.port()));
    slow.back()->send("POST /api/invoke HTTP/1.1\r\nHost: " + tarn.host() + "\r\n");
  }
  std::mutex lock;
  std::condition_variable called;
  bool done = false;
  // Every 500 ms, sends one more header line on each slow connection, so their heads stay alive
  // but never end, until `done` is set.
  std::thread dripping([&] {
    std::unique_lock hold(lock);
    for (int line = 0; !done; ++line) {
      for (auto& connection : slow) connection->send("X-Line-" + std::to_string(line) + ": 1\r\n");
      // The predicate makes the wait return as soon as `done` is set, instead of sleeping out the
      // half second.
      called.wait_for(hold, std::chrono::milliseconds(500), [&] { return done; });
    }
  });
  RawConnection call(tarn.port());
  call.send(keyed_call(tarn, kVersionCall));
  // Must be answered while all 300 unfinished heads are still being fed.
  const std::string answer = call.read_to_end();
  {
    // `done` is set under the lock before the notify, so the dripping thread cannot miss it
    // between its check and its wait.
    std::lock_guard hold(lock);
    done = true;
  }
  called.notify_all();
  dripping.join();
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK") << answer;
}

TEST(ServeFace, AHeadSentALineAtATimeIsCutOffAtItsDeadline) {
  ServedTarn tarn;
  ASSERT_EQ(tarn.failure(), "");
  RawConnection connection(tarn.port());
  connection.send("GET / HTTP/1.1\r\nHost: " + tarn.host() + "\r\n");
  // A line every quarter second, each in time for the one before, for up to ten seconds.
  bool ended = false;
  // At most 40 lines, each sent within 250 ms of the last, which bounds the loop at about ten
  // seconds.
  for (int line = 0; line < 40 && !ended; ++line) {
    connection.send("X-Line-" + std::to_string(line) + ": 1\r\n");
    ended = connection.ended_within(250);
  }
  // The server must close even though every line came in time, so the head as a whole has a
  // deadline.
  EXPECT_TRUE(ended);
}

// A keyed call over the bridge's WebSocket, as the page makes it; its answer, or what came instead.
std::string channel_call(const ServedTarn& tarn, int channel_port, const std::string& call = R"({"id":1,"cmd":"app_version"})") {
  test::WebSocketClient client(channel_port, 20'000);
  const std::string opened = client.open("127.0.0.1:" + std::to_string(channel_port), "http://" + tarn.host());
  // Anything but a 101 upgrade is returned as the result, so a refused upgrade shows up in the
  // test's message.
  if (!opened.starts_with("HTTP/1.1 101")) return opened;
  // The first message carries the launch key, and the call is sent only after the exact
  // `{"ready":true}` reply.
  client.send_text(nlohmann::json{{"key", tarn.key()}}.dump());
  const std::string ready = client.next_text();
  if (ready != R"({"ready":true})") return ready;
  client.send_text(call);
  return client.next_text();
}

// JSON lets an object give a key twice; the bridge does not let the last one win.
TEST(ServeFace, AKeyGivenTwiceInTheArgumentsRefusesTheCallOverEitherTransport) {
  ServedTarn tarn;
  ASSERT_EQ(tarn.failure(), "");
  const int channel_port = tarn.channel_port();
  ASSERT_GT(channel_port, 0);
  struct Case {
    std::string call;    // without its braces
    std::string answer;  // after the id, without the closing brace
  };
  // The first case has no duplicate and acts as a control. The others repeat a field at different
  // depths, and the error names the top-level argument together with the repeated field.
  const std::vector<Case> cases = {
      {R"("cmd":"ai_list_models","args":{"config":{"provider":"none"}})", R"("ok":true,"value":[])"},
      {R"("cmd":"ai_list_models","args":{"config":{"provider":"none","provider":"none"}})",
       R"("ok":false,"error":"Invalid argument `config` for command `ai_list_models`: duplicate field `provider`")"},
      {R"("cmd":"ai_complete","args":{"config":{"provider":"none","model":"a","model":"b"},"system":"","messages":[]})",
       R"("ok":false,"error":"Invalid argument `config` for command `ai_complete`: duplicate field `model`")"},
      {R"("cmd":"open_repo","args":{"path":"/a","path":"/b"})",
       R"("ok":false,"error":"Invalid argument `path` for command `open_repo`: duplicate field `path`")"},
  };
  for (const auto& c : cases) {
    RawConnection connection(tarn.port());
    // The same call goes over HTTP wrapped in braces and over the channel with "id":1 added, and
    // the answers must match apart from the id.
    connection.send(keyed_call(tarn, "{" + c.call + "}"));
    EXPECT_EQ(answer_body(connection.read_to_end()), "{" + c.answer + "}") << c.call;
    EXPECT_EQ(channel_call(tarn, channel_port, R"({"id":1,)" + c.call + "}"), R"({"id":1,)" + c.answer + "}") << c.call;
  }
}

TEST(ServeFace, IdleConnectionsNeitherPileUpThreadsNorKeepThePageOut) {
  ServedTarn tarn;
  ASSERT_EQ(tarn.failure(), "");
  test::allow_descriptors(2048);
  const int channel_port = tarn.channel_port();
  ASSERT_GT(channel_port, 0);
  // The thread count with nothing to do; each case is measured against it.
  const std::size_t threads_idle = tarn.thread_count();
  struct Case {
    const char* name;
    int port;
    std::size_t places;  // connections served at once
    std::function<std::string()> page_call;
    std::string answer_start;
  };
  // `places` is 256 for the HTTP port and 128 for the channel. The bound below adds one thread for
  // the command that the page's call runs.
  const std::vector<Case> cases = {
      {"the page's HTTP calls", tarn.port(), 256,
       [&] {
         RawConnection call(tarn.port(), 20'000);
         call.send(keyed_call(tarn, kVersionCall));
         return status_line(call.read_to_end());
       },
       "HTTP/1.1 200 OK"},
      {"the page's channel", channel_port, 128, [&] { return channel_call(tarn, channel_port); }, R"({"id":1,"ok":true,"value":")"},
  };
  for (const auto& c : cases) {
    // Each case starts from a server with nothing to do.
    ASSERT_TRUE(test::holds_within([&] { return tarn.thread_count() <= threads_idle; })) << c.name;
    std::vector<std::unique_ptr<RawConnection>> idle;
    // 500 connections that never send a byte, more than the places of either port.
    for (int i = 0; i < 500; ++i) idle.push_back(std::make_unique<RawConnection>(c.port));
    // The page's call must still be answered while all 500 idle connections are open.
    EXPECT_TRUE(c.page_call().starts_with(c.answer_start)) << c.name;
    // A thread for each place, and one for the call's command.
    EXPECT_LE(tarn.thread_count(), threads_idle + c.places + 1) << c.name;
  }
}

TEST(ServeFace, FiveHundredKeyedCallsAtOnceAreAllAnswered) {
  ServedTarn tarn;
  ASSERT_EQ(tarn.failure(), "");
  test::allow_descriptors(2048);
  constexpr int kCalls = 500;
  // All connections opened at once, each call sent as soon as its connection is up.
  struct Call {
    int socket = -1;
    std::string request;
    std::size_t sent = 0;
    std::string answer;
    bool ended = false;
  };
  std::vector<Call> calls(kCalls);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(tarn.port()));
  for (auto& call : calls) {
    // Nonblocking sockets, so every connection is opened at once; `connect` then usually fails
    // with EINPROGRESS, which is not counted as an end.
    call.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    call.request = keyed_call(tarn, kVersionCall);
    if (::connect(call.socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS)
      call.ended = true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    std::vector<pollfd> waits;
    std::vector<Call*> waiting;
    for (auto& call : calls) {
      if (call.ended) continue;
      // A socket waits to write until its whole request has gone, then waits to read.
      waits.push_back({call.socket, static_cast<short>(call.sent < call.request.size() ? POLLOUT : POLLIN), 0});
      waiting.push_back(&call);
    }
    // Stops when every call has ended or after 60 seconds, whichever comes first.
    if (waits.empty() || std::chrono::steady_clock::now() > deadline) break;
    // A one-second poll, so the deadline is checked even when nothing happens; a timeout or error
    // just goes round again.
    if (::poll(waits.data(), waits.size(), 1000) <= 0) continue;
    for (std::size_t i = 0; i < waits.size(); ++i) {
      // `waiting` was filled alongside `waits`, so index i refers to the same call in both.
      Call& call = *waiting[i];
      if (waits[i].revents == 0) continue;
      if (call.sent < call.request.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE in the test process.
        const ssize_t n = ::send(call.socket, call.request.data() + call.sent, call.request.size() - call.sent, MSG_NOSIGNAL);
        if (n > 0) call.sent += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN) call.ended = true;
        continue;
      }
      char chunk[4096];
      const ssize_t n = ::recv(call.socket, chunk, sizeof(chunk), 0);
      if (n > 0) call.answer.append(chunk, static_cast<std::size_t>(n));
      // A zero read means the server closed the connection; EAGAIN only means no data yet.
      if (n == 0 || (n < 0 && errno != EAGAIN)) call.ended = true;
    }
  }
  int answered = 0;
  for (auto& call : calls) {
    // A call counts only if both its status line and the start of its body match.
    if (status_line(call.answer) == "HTTP/1.1 200 OK" && answer_body(call.answer).starts_with(R"({"ok":true,)")) ++answered;
    ::close(call.socket);
  }
  EXPECT_EQ(answered, kCalls);
}

}  // namespace
}  // namespace tarn
