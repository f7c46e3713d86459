/*
 * Tests the WebSocket channel end to end over loopback. Each fixture starts a SocketChannel on a
 * port the channel picks. Test clients open it with a chosen Host and Origin, send the launch key
 * as the first text message, then send JSON calls that run through a small Dispatcher. Answers
 * come back as JSON text frames tagged with the call's id, and refusals come back as close frames
 * carrying a status code and a reason. The standalone tests build their own channel so they can
 * set short time limits, or starve the process of file descriptors and watch the accepting thread
 * through /proc.
 */
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <utility>

#include "bridge/socket_channel.h"
#include "support/raw_connection.h"
#include "support/wait_for.h"
#include "support/websocket_client.h"

namespace tarn {
namespace {

// Every channel in this file is built with this key, and a client must send it as {"key": ...} in
// its first message before any call is answered.
constexpr const char* kKey = "t0p(s3cr3t]key.";
constexpr const char* kOrigin = "http://127.0.0.1:5000";

// echo reads its text argument when the call is parsed, before its body runs, so a call without
// text is rejected while its arguments are read (id 4 below). slow sleeps 300 ms so that later
// calls can answer before it. fails always returns a failure outcome.
Dispatcher sample_dispatcher() {
  Dispatcher d;
  d.add("echo", [](ArgReader& a) -> CommandBody {
    auto text = a.string("text");
    return [text] { return Outcome::success(text); };
  });
  d.add("slow", [](ArgReader&) -> CommandBody {
    return [] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return Outcome::success("slow");
    };
  });
  d.add("fails", [](ArgReader&) -> CommandBody { return [] { return Outcome::failure("It failed."); }; });
  return d;
}

using Client = test::WebSocketClient;

// dispatcher_ is declared before channel_, so it is built first and already exists when channel_
// is constructed with it.
class SocketChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // start returns the listening port; a value of 0 or less means the channel did not start, and
    // every test then stops here.
    port_ = channel_.start();
    ASSERT_GT(port_, 0);
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  Dispatcher dispatcher_ = sample_dispatcher();
  // The second argument holds the key and the allowed origins; the channel compares both the
  // Origin and the Host of each opening request against this setup.
  SocketChannel channel_{dispatcher_, {kKey, {kOrigin, "http://localhost:5000"}}};
  int port_ = 0;
};

TEST_F(SocketChannelTest, OpensOnlyForAllowedPagesAtThisAddress) {
  struct Case {
    const char* name;
    std::string host;
    std::string origin;
    std::string status;
  };
  // A request is upgraded only when the Host is this machine's address or localhost at the
  // channel's port and the Origin is in the allowed list. A foreign Host name is refused even when
  // the Origin is allowed, and an origin that differs only by port is refused too.
  const std::vector<Case> cases = {
      {"the page", host(), kOrigin, "HTTP/1.1 101 Switching Protocols"},
      {"the page by name", "localhost:" + std::to_string(port_), "http://localhost:5000", "HTTP/1.1 101 Switching Protocols"},
      {"another site's page", host(), "http://example.com", "HTTP/1.1 403 Forbidden"},
      {"a page without an origin", host(), "", "HTTP/1.1 403 Forbidden"},
      {"another port of this machine", host(), "http://127.0.0.1:5001", "HTTP/1.1 403 Forbidden"},
      {"a name resolving here", "evil.example:" + std::to_string(port_), kOrigin, "HTTP/1.1 403 Forbidden"},
  };
  for (const auto& c : cases) {
    // Each case uses a fresh connection, since a handshake, upgraded or refused, uses up the
    // connection it arrives on.
    Client client(port_);
    ASSERT_TRUE(client.connected());
    const std::string answer = client.open(c.host, c.origin);
    // Only the status line is compared; the whole answer is printed if it differs.
    EXPECT_EQ(answer.substr(0, c.status.size()), c.status) << c.name << "\n" << answer;
    // Only upgraded connections are checked for the accept line that the handshake must produce.
    if (c.status.find("101") != std::string::npos)
      EXPECT_NE(answer.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos) << c.name;
  }

  // A plain GET without upgrade headers gets 400 and a fixed text body. The whole answer is read
  // so that the end of the body can be checked.
  Client plain(port_);
  plain.send("GET /index.html HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  const std::string answer = plain.rest();
  EXPECT_EQ(answer.substr(0, 24), "HTTP/1.1 400 Bad Request") << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\nOnly WebSocket connections are served here.")) << answer;
}

TEST_F(SocketChannelTest, AnswersCallsByIdOnceTheKeyIsGiven) {
  Client client(port_);
  ASSERT_EQ(client.open(host(), kOrigin).substr(0, 12), "HTTP/1.1 101");
  // The key message is built by concatenation so the key goes in unchanged.
  client.send_text(std::string(R"({"key":")") + kKey + "\"}");
  EXPECT_EQ(client.next_text(), R"({"ready":true})");

  // Eight messages follow: five calls with ids, one call without an id, one whose args is an
  // array, and one that is not JSON. Each gets exactly one answer, so eight are read below.
  client.send_text(R"({"id":1,"cmd":"slow"})");
  client.send_text(R"({"id":2,"cmd":"echo","args":{"text":"a \"quoted\" line"}})");
  client.send_text(R"({"id":3,"cmd":"fails","args":{}})");
  client.send_text(R"({"id":4,"cmd":"echo","args":{}})");
  client.send_text(R"({"id":5,"cmd":"nothing"})");
  client.send_text(R"({"cmd":"echo","args":{"text":"x"}})");
  client.send_text(R"({"id":7,"cmd":"echo","args":[]})");
  client.send_text("not json");

  // The slow call does not hold up the others; each answer names its call.
  std::vector<std::string> answers;
  for (int i = 0; i < 8; ++i) answers.push_back(client.next_text());
  // The slow call sleeps 300 ms while the rest answer at once, so its answer must be the last of
  // the eight.
  EXPECT_EQ(answers.back(), R"({"id":1,"ok":true,"value":"slow"})");
  answers.pop_back();
  // The order of the other seven is not fixed, so they are sorted. After the common {"id": prefix,
  // the characters 2, 3, 4, 5 and 7 sort before n, so id 4 lands at index 2.
  std::sort(answers.begin(), answers.end());
  // An argument fault comes back as the HTTP answer gives it.
  ASSERT_EQ(answers[2].substr(0, 28), R"({"id":4,"ok":false,"error":")");
  // Only the parser's wording is checked here, since the rest of this error text comes from the
  // argument reader.
  EXPECT_NE(answers[2].find("missing field `text`"), std::string::npos) << answers[2];
  // With id 4 removed, the remaining six can be compared exactly.
  answers.erase(answers.begin() + 2);
  const std::string malformed =
      R"("ok":false,"error":"The call was malformed: expected {\"id\": number, \"cmd\": name, \"args\": object}."})";
  // A malformed message still answers with its id when one can be read (id 7, whose args is not an
  // object); the id-less call and "not json" both answer with id null.
  const std::vector<std::string> expected = {
      R"({"id":2,"ok":true,"value":"a \"quoted\" line"})",
      R"({"id":3,"ok":false,"error":"It failed."})",
      R"({"id":5,"ok":false,"error":"Unknown command: nothing"})",
      "{\"id\":7," + malformed,
      "{\"id\":null," + malformed,
      "{\"id\":null," + malformed,
  };
  // The expected list is sorted the same way, so only the contents are compared, not the arrival
  // order.
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(answers, sorted);
}

TEST_F(SocketChannelTest, AWrongKeyClosesTheConnectionWithItsReason) {
  // Three first messages without the key are tried: a wrong key, a call sent before the key, and
  // JSON that is not an object. All three get the same refusal.
  for (const std::string first : {R"({"key":"wrong"})", R"({"id":1,"cmd":"echo","args":{"text":"x"}})", "[]"}) {
    Client client(port_);
    ASSERT_EQ(client.open(host(), kOrigin).substr(0, 12), "HTTP/1.1 101");
    client.send_text(first);
    auto [opcode, payload] = client.next_frame();
    // In WebSocket framing, opcode 8 is a close frame.
    EXPECT_EQ(opcode, 8) << first;
    // A close payload starts with a two-byte status code and then the reason text.
    EXPECT_EQ(payload, std::string("\x03\xF0", 2) + "The channel was refused: it did not carry this launch's key.") << first;
    // After the close frame, the next read must give 0, which these tests treat as the connection
    // having ended (as in StopsWithConnectionsOpen).
    EXPECT_EQ(client.next_frame().first, 0) << first;
  }
}

TEST_F(SocketChannelTest, StopsWithConnectionsOpen) {
  Client client(port_);
  ASSERT_EQ(client.open(host(), kOrigin).substr(0, 12), "HTTP/1.1 101");
  // stop must end open connections, not only refuse new ones; the late client shows that the
  // listening socket is closed too.
  channel_.stop();
  EXPECT_EQ(client.next_frame().first, 0);
  Client late(port_);
  EXPECT_FALSE(late.connected());
}

TEST_F(SocketChannelTest, OnlyTheFirstMessageIsHeldToTheLengthOfAKey) {
  {
    Client client(port_);
    ASSERT_EQ(client.open(host(), kOrigin).substr(0, 12), "HTTP/1.1 101");
    // A key message of 5000 characters is refused with its own status code and reason, so the
    // first message is held to a short length.
    client.send_text(R"({"key":")" + std::string(5000, 'k') + "\"}");
    auto [opcode, payload] = client.next_frame();
    EXPECT_EQ(opcode, 8);
    EXPECT_EQ(payload, std::string("\x03\xF1", 2) + "The message is too long.");
  }
  // Sent together with the key, a long call is read as any call after it.
  Client client(port_);
  ASSERT_EQ(client.open(host(), kOrigin).substr(0, 12), "HTTP/1.1 101");
  const std::string text(100'000, 't');
  // Both frames go out in one send, so they may reach the channel in a single read. The
  // 100,000-character call must still be judged by the limit for later messages, not by the one
  // for the key.
  client.send(test::client_text_frame(std::string(R"({"key":")") + kKey + "\"}") +
              test::client_text_frame(R"({"id":1,"cmd":"echo","args":{"text":")" + text + "\"}}"));
  EXPECT_EQ(client.next_text(), R"({"ready":true})");
  EXPECT_EQ(client.next_text(), R"({"id":1,"ok":true,"value":")" + text + "\"}");
}

// Whether the server ends the stream while `step` keeps sending, one step every 50 ms, for up
// to five seconds.
bool ends_while(test::RawConnection& connection, const std::function<void(int)>& step) {
  // 100 rounds of up to 50 ms each make the five seconds. Each step is sent before the wait, and
  // true comes back on the first round in which the end is seen.
  for (int i = 0; i < 100; ++i) {
    step(i);
    if (connection.ended_within(50)) return true;
  }
  return false;
}

TEST(SocketChannelWaits, AConnectionThatDoesNotSendItsKeyInTimeIsClosed) {
  Dispatcher dispatcher = sample_dispatcher();
  // Short time limits of 500 ms and 300 ms keep every deadline below well inside ends_while's five
  // seconds.
  SocketChannel channel(dispatcher, {kKey, {kOrigin}, std::chrono::milliseconds(500), std::chrono::milliseconds(300)});
  const int port = channel.start();
  ASSERT_GT(port, 0);
  const std::string host = "127.0.0.1:" + std::to_string(port);

  // However its bytes are spread out, the opening request has the one deadline.
  test::RawConnection dripping(port);
  // The request line and Host are sent without the closing blank line, so the request never
  // completes. Each step adds one more header line, yet the channel must still end the connection.
  dripping.send("GET / HTTP/1.1\r\nHost: " + host + "\r\n");
  EXPECT_TRUE(ends_while(dripping, [&](int i) { dripping.send("X-Line-" + std::to_string(i) + ": 1\r\n"); }));

  // The same status code as a wrong key, with a reason naming the missed deadline.
  const std::string too_late = std::string("\x03\xF0", 2) + "The channel was refused: it did not send this launch's key in time.";
  {
    Client silent(port);
    // This client upgrades and then sends nothing, so its first frame must be the close.
    ASSERT_EQ(silent.open(host, kOrigin).substr(0, 12), "HTTP/1.1 101");
    EXPECT_EQ(silent.next_frame(), std::make_pair(8, too_late));
  }
  // Pings are answered, but they do not stand in for the key.
  Client pinging(port);
  ASSERT_EQ(pinging.open(host, kOrigin).substr(0, 12), "HTTP/1.1 101");
  // A ping as soon as each answer is in, until the channel ends it (or five seconds pass).
  std::pair<int, std::string> frame;
  // The lambda returns false while the frame is a pong (opcode 10) and true once anything else
  // arrives. The last frame read is then checked to be the close.
  test::holds_within([&] {
    pinging.send_ping();
    frame = pinging.next_frame();
    return frame.first != 10;
  });
  EXPECT_EQ(frame, std::make_pair(8, too_late));
}

// On Linux each entry of /proc/self/task is named by a thread id of this process; comparing the
// set before and after start finds the thread that start created.
std::set<std::string> thread_ids() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(entry.path().filename());
  return ids;
}

// Uses up this process's descriptors: the limit is lowered to just above those open, and the
// rest are taken, until `release` or the end of the scope.
class DescriptorsUsedUp {
 public:
  // The soft limit is lowered to the highest open descriptor plus 16. /dev/null is then duplicated
  // until no number below the limit is free. For example, if the highest open number is 9, the
  // limit becomes 25 and numbers up to 24 are taken.
  DescriptorsUsedUp() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      highest = std::max(highest, std::stoi(entry.path().filename()));
    rlimit lowered = saved_;
    // The margin of 16 keeps the number of duplicates small no matter how high the real limit is.
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 16;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    const int model = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // If /dev/null cannot be opened, used_up_ stays false and the test's assertion fails.
    if (model < 0) return;
    taken_.push_back(model);
    // F_DUPFD_CLOEXEC from 0 takes the lowest free number, so gaps below the highest open
    // descriptor are filled as well.
    for (int fd; (fd = ::fcntl(model, F_DUPFD_CLOEXEC, 0)) >= 0;) taken_.push_back(fd);
    // errno is read straight after the failing fcntl; only EMFILE, the per-process limit, counts
    // as used up.
    used_up_ = errno == EMFILE;
  }
  ~DescriptorsUsedUp() { release(); }
  bool used_up() const { return used_up_; }
  // Runs again from the destructor; after the first call taken_ is empty, so the second call only
  // sets the saved limit again.
  void release() {
    for (int fd : taken_) ::close(fd);
    taken_.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  // The limit found at construction, restored by release.
  rlimit saved_{};
  std::vector<int> taken_;
  bool used_up_ = false;
};

// Whether the thread whose /proc syscall file is open as `syscall_file` is sleeping.
bool sleeping(int syscall_file) {
  char text[64] = {};
  // pread at offset 0 reads the file afresh on each call through the descriptor opened earlier, so
  // no new descriptor is needed while they are all taken. On Linux the file begins with the number
  // of the system call the thread is blocked in.
  if (::pread(syscall_file, text, sizeof(text) - 1, 0) <= 0) return false;
  const long number = std::strtol(text, nullptr, 10);
  // Either sleep call counts, since the C library may use either one.
  return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

TEST(SocketChannelAccept, GoesOnAcceptingAfterRunningOutOfDescriptors) {
  Dispatcher dispatcher = sample_dispatcher();
  SocketChannel channel(dispatcher, {kKey, {kOrigin}});
  const auto before = thread_ids();
  const int port = channel.start();
  ASSERT_GT(port, 0);
  std::string acceptor;
  // If start adds more than one thread, the last new id in the set's order is used.
  for (const auto& id : thread_ids())
    if (!before.contains(id)) acceptor = id;
  ASSERT_FALSE(acceptor.empty());
  // Opened before the descriptors are used up, because the check below runs while none can be
  // opened.
  const int syscall_file = ::open(("/proc/self/task/" + acceptor + "/syscall").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(syscall_file, 0);
  const std::string host = "127.0.0.1:" + std::to_string(port);
  // Made while descriptors can still be had; connecting them needs none.
  const int first_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int second_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

  // From here until release, no call in this process can get a new descriptor.
  DescriptorsUsedUp descriptors;
  ASSERT_TRUE(descriptors.used_up());
  // The first takes the descriptor the waiting acceptor already holds; for the second there is none.
  Client first(test::MadeSocket{first_socket}, port);
  Client second(test::MadeSocket{second_socket}, port);
  ASSERT_TRUE(first.connected());
  ASSERT_TRUE(second.connected());
  // A sleeping acceptor shows that it waits and tries again after failing to accept, rather than
  // giving up.
  EXPECT_TRUE(test::holds_within([&] { return sleeping(syscall_file); })) << "the acceptor did not wait to try again";
  descriptors.release();
  ::close(syscall_file);

  // Both connections were made while descriptors ran out, so both upgrading now shows that the
  // acceptor resumed. The second, which found no descriptor, is tried first.
  EXPECT_EQ(second.open(host, kOrigin).substr(0, 12), "HTTP/1.1 101");
  EXPECT_EQ(first.open(host, kOrigin).substr(0, 12), "HTTP/1.1 101");
}

}  // namespace
}  // namespace tarn
