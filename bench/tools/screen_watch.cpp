// Starts a program and watches the X screen until it stops changing: every change of the
// screen's pixels is recorded with its time since the launch and how many colours it shows, so
// the launch of any windowed program (ours or another client) can be timed from the outside
// the same way.
//
//   screen_watch [--settle MS] [--timeout MS] [--interval MS] -- program [args...]
//
// Prints one JSON object: {"launched": steady-clock ms, "changes": [{"ms": .., "colours": .., "box": [x, y, w, h]}, ...],
// "settled": bool}. A blinking text caret or a scroll bar's indicator does not count as a change.
// The program runs in a process group of its own and is ended (with its children) at the end.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
  std::vector<unsigned char> bytes;
  int bytes_per_line = 0;
  int bytes_per_pixel = 4;
  std::size_t colours = 0;  // distinct colours on a sampling grid, at most kColourCap
};

constexpr std::size_t kColourCap = 64;

Frame read_frame(Display* display, Window root, int width, int height) {
  XImage* image = XGetImage(display, root, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  Frame frame;
  if (!image) return frame;
  const auto* data = reinterpret_cast<const unsigned char*>(image->data);
  frame.bytes.assign(data, data + std::size_t(image->bytes_per_line) * std::size_t(height));
  frame.bytes_per_line = image->bytes_per_line;
  frame.bytes_per_pixel = image->bits_per_pixel / 8;
  std::set<unsigned long> colours;
  for (int y = 0; y < height && colours.size() < kColourCap; y += 6)
    for (int x = 0; x < width && colours.size() < kColourCap; x += 6) colours.insert(XGetPixel(image, x, y));
  XDestroyImage(image);
  frame.colours = colours.size();
  return frame;
}

// The smallest rectangle holding every pixel that differs; empty (w == 0) when none does.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box changed_box(const Frame& a, const Frame& b, int width, int height) {
  if (a.bytes.size() != b.bytes.size() || a.bytes_per_line != b.bytes_per_line) return {0, 0, width, height};
  int left = width, right = -1, top = height, bottom = -1;
  const int bpp = std::max(1, a.bytes_per_pixel);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = std::size_t(y) * std::size_t(a.bytes_per_line);
    if (std::memcmp(&a.bytes[row], &b.bytes[row], std::size_t(width) * std::size_t(bpp)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < width; ++x)
      if (std::memcmp(&a.bytes[row + std::size_t(x * bpp)], &b.bytes[row + std::size_t(x * bpp)], std::size_t(bpp))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// A blinking text caret, or a scroll bar's thin indicator fading in and out: a change a few
// pixels wide, ignored when judging whether the screen has settled.
bool is_caret(const Box& box) { return box.w <= 6 && box.h <= 40; }

long number_after(int& i, int argc, char** argv) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "%s needs a number\n", argv[i]);
    std::exit(2);
  }
  return std::strtol(argv[++i], nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  long settle_ms = 3000, timeout_ms = 30000, interval_ms = 20;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--settle") settle_ms = number_after(i, argc, argv);
    else if (arg == "--timeout") timeout_ms = number_after(i, argc, argv);
    else if (arg == "--interval") interval_ms = number_after(i, argc, argv);
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: screen_watch [--settle MS] [--timeout MS] [--interval MS] -- program [args...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "screen_watch: no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  Frame last = read_frame(display, root, attributes.width, attributes.height);

  const auto launched = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[i], argv + i);
    std::perror("screen_watch: exec");
    _exit(127);
  }
  setpgid(child, child);

  struct Change {
    long ms;
    std::size_t colours;
    Box box;
  };
  std::vector<Change> changes;
  auto last_change = launched;
  bool settled = false;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    const auto now = Clock::now();
    const Frame frame = read_frame(display, root, attributes.width, attributes.height);
    const Box box = changed_box(last, frame, attributes.width, attributes.height);
    if (box.w > 0) {
      if (!is_caret(box)) {
        // The time of the frame is when its read began.
        changes.push_back({long(std::chrono::duration_cast<std::chrono::milliseconds>(now - launched).count()),
                           frame.colours, box});
        last_change = now;
      }
      last = std::move(frame);
    }
    if (now - last_change >= std::chrono::milliseconds(settle_ms) && !changes.empty()) {
      settled = true;
      break;
    }
    if (now - launched >= std::chrono::milliseconds(timeout_ms)) break;
    int status;
    if (waitpid(child, &status, WNOHANG) == child) break;
  }
  kill(-child, SIGTERM);
  for (int waited = 0; waited < 100 && waitpid(child, nullptr, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);

  // The launch on the steady clock, which the program's own start trace uses too.
  std::printf("{\"launched\":%.1f,\"changes\":[",
              std::chrono::duration<double, std::milli>(launched.time_since_epoch()).count());
  for (std::size_t c = 0; c < changes.size(); ++c)
    std::printf("%s{\"ms\":%ld,\"colours\":%zu,\"box\":[%d,%d,%d,%d]}", c ? "," : "", changes[c].ms,
                changes[c].colours, changes[c].box.x, changes[c].box.y, changes[c].box.w, changes[c].box.h);
  std::printf("],\"settled\":%s}\n", settled ? "true" : "false");
  return 0;
}
