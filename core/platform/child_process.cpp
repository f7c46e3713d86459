/*
 * Runs child processes with posix_spawn, never through a shell. It feeds optional standard input
 * and collects standard output and error through pipes in one poll loop until all are closed, then
 * reaps the child. The child's environment is the inherited one with the ChildSpec changes
 * applied. Bare program names are resolved against a colon-separated folder list before spawning.
 * ChildStopper shares the child's pid with run_child under a mutex, so another thread can send
 * SIGTERM. Static initializers ignore SIGPIPE and raise glibc's allocation thresholds when the
 * program loads.
 */
#include "platform/child_process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <poll.h>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarn::platform {
namespace {

// A child that closes its input early must not kill the whole program with SIGPIPE.
const bool sigpipe_ignored = (::signal(SIGPIPE, SIG_IGN), true);

// Every read of Git's output and every answer built from it is a buffer of up to a few MiB
// (a 2000-commit log gives half a MiB of JSON). By default glibc maps each such buffer afresh
// and unmaps it when freed, so all its pages fault in again on every call, which costs more
// than writing them. Serving these sizes from the heap, and keeping freed memory for the
// next call, avoids that.
const bool allocator_tuned = (::mallopt(M_MMAP_THRESHOLD, 32 << 20), ::mallopt(M_TRIM_THRESHOLD, 64 << 20), true);

// O_CLOEXEC keeps these pipe ends out of any other child. Only the copies dup2'd onto 0, 1 and 2
// survive in this child.
struct Pipe {
  int read = -1, write = -1;
  bool open() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
};

// Resets fd to -1, so a second call on the same descriptor does nothing.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Keeps inherited variables in their first-seen order and applies the spec's changes on top.
// Example: PATH=/a inherited, with changes {PATH,"/b"} and {GIT_DIR,nullopt}, gives PATH=/b in its
// original place and no GIT_DIR.
std::vector<std::string> child_environment(const ChildSpec& spec) {
  std::map<std::string, std::string> merged;
  std::vector<std::string> order;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    auto eq = entry.find('=');
    // Entries without '=' or with an empty name are not passed on.
    if (eq == std::string_view::npos || eq == 0) continue;
    std::string key(entry.substr(0, eq));
    if (!merged.count(key)) order.push_back(key);
    merged[key] = std::string(entry.substr(eq + 1));
  }
  for (const auto& [key, value] : spec.env) {
    if (value) {
      if (!merged.count(key)) order.push_back(key);
      merged[key] = *value;
    } else {
      merged.erase(key);
    }
  }
  std::vector<std::string> out;
  for (const auto& key : order) {
    auto it = merged.find(key);
    if (it != merged.end()) out.push_back(key + "=" + it->second);
  }
  return out;
}

// stat follows symbolic links, so a link to an executable regular file counts.
bool is_executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// run_child's side of a ChildStopper: the pid is known to the stopper only while the child can
// be signalled, and is taken back before the child is reaped, so a stop never reaches a
// process that reused the number.
struct ChildStopperAccess {
  // False when a stop came first: the caller then starts nothing.
  static bool may_start(ChildStopper* stopper) {
    if (!stopper) return true;
    std::lock_guard lock(stopper->mutex_);
    return !stopper->stop_requested_;
  }
  // A stop arriving between may_start and this call only set the flag, since pid_ was -1. It is
  // carried out here.
  static void started(ChildStopper* stopper, int pid) {
    if (!stopper) return;
    std::lock_guard lock(stopper->mutex_);
    stopper->pid_ = pid;
    if (stopper->stop_requested_) ::kill(pid, SIGTERM);
  }
  static void reaping(ChildStopper* stopper) {
    if (!stopper) return;
    std::lock_guard lock(stopper->mutex_);
    stopper->pid_ = -1;
  }
};

// pid_ is positive only between started and reaping. A stop before that sets the flag, which
// may_start or started then honours.
void ChildStopper::stop() {
  std::lock_guard lock(mutex_);
  if (stop_requested_) return;
  stop_requested_ = true;
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

bool ChildStopper::stop_requested() const {
  std::lock_guard lock(mutex_);
  return stop_requested_;
}

std::optional<std::string> get_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

// An empty entry means the current folder. For example "/usr/bin::/bin" checks "./git" second, and
// a trailing ':' adds a final "." entry.
std::optional<std::string> find_program(std::string_view name, std::string_view search_path) {
  std::size_t start = 0;
  while (start <= search_path.size()) {
    auto end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    std::string folder(search_path.substr(start, end - start));
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + std::string(name);
    if (is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::variant<ChildExit, ChildStartError> run_child(const ChildSpec& spec) { return run_child(spec, ChildWatch{}); }

std::variant<ChildExit, ChildStartError> run_child(const ChildSpec& spec, const ChildWatch& watch) {
  if (!ChildStopperAccess::may_start(watch.stopper)) return ChildExit{-1, {}, {}};
  std::string program = spec.program;
  if (program.find('/') == std::string::npos) {
    auto path = spec.search_path ? spec.search_path : get_env("PATH");
    auto found = find_program(program, path.value_or(""));
    // Reports the "not found" description, the same text a missing file gives.
    if (!found) return ChildStartError{std::strerror(ENOENT)};
    program = *found;
  }

  Pipe out, err, in;
  if (!out.open() || !err.open() || (spec.input && !in.open())) {
    std::string why = std::strerror(errno);
    // The input pipe is opened last, so it is never open when this branch runs.
    close_fd(out.read), close_fd(out.write), close_fd(err.read), close_fd(err.write);
    return ChildStartError{why};
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without input, standard input is /dev/null, so the child cannot read from this program's
  // terminal.
  if (spec.input)
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  // Drops every other inherited descriptor. This is a glibc extension.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (spec.working_folder) posix_spawn_file_actions_addchdir_np(&actions, spec.working_folder->c_str());

  std::vector<std::string> argv_store;
  argv_store.push_back(program);
  argv_store.insert(argv_store.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto env_store = child_environment(spec);
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  // The program path is already resolved, so posix_spawn, not posix_spawnp, is used.
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its copies of the write ends, or reads would never see end of file while
  // the parent still holds a writer.
  close_fd(out.write);
  close_fd(err.write);
  close_fd(in.read);
  if (rc != 0) {
    close_fd(out.read), close_fd(err.read), close_fd(in.write);
    return ChildStartError{std::strerror(rc)};
  }
  ChildStopperAccess::started(watch.stopper, pid);

  ChildExit result;
  std::size_t written = 0;
  if (in.write >= 0) {
    // Non-blocking writes keep the loop from stalling while the child is blocked writing its own
    // output. Empty input is closed at once, so the child sees end of file.
    fcntl(in.write, F_SETFL, fcntl(in.write, F_GETFL) | O_NONBLOCK);
    if (spec.input->empty()) close_fd(in.write);
  }
  char buffer[65536];
  // Reading both streams together with writing stops the child from blocking on a full pipe.
  while (out.read >= 0 || err.read >= 0 || in.write >= 0) {
    pollfd fds[3];
    int n = 0;
    int idx_out = -1, idx_err = -1, idx_in = -1;
    if (out.read >= 0) idx_out = n, fds[n++] = {out.read, POLLIN, 0};
    if (err.read >= 0) idx_err = n, fds[n++] = {err.read, POLLIN, 0};
    if (in.write >= 0) idx_in = n, fds[n++] = {in.write, POLLOUT, 0};
    // Waits with no timeout. EINTR retries, and any other error leaves the loop.
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int idx, int& fd, std::string& sink, const std::function<void(std::string_view)>& report) {
      // POLLHUP and POLLERR also lead to a read, which drains the remaining bytes until read
      // returns 0.
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
        if (report) report(std::string_view(buffer, static_cast<std::size_t>(got)));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        close_fd(fd);
      }
    };
    drain(idx_out, out.read, result.out, nullptr);
    drain(idx_err, err.read, result.err, watch.on_error_output);
    if (idx_in >= 0 && (fds[idx_in].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = ::write(in.write, spec.input->data() + written, spec.input->size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      // With SIGPIPE ignored, a child that closed its input gives EPIPE here, and the input pipe
      // is closed.
      if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == spec.input->size()) close_fd(in.write);
    }
  }
  close_fd(out.read), close_fd(err.read), close_fd(in.write);

  // Clearing the pid before waitpid means a later stop cannot signal a reaped number reused by
  // another process.
  ChildStopperAccess::reaping(watch.stopper);
  int status = 0;
  // Retries only when interrupted by a signal.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace tarn::platform
