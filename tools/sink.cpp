/*
 * Writes bytes to descriptors with each result checked, and replaces whole files in one step. Text
 * gathers in an output's buffer and leaves through write_all, which turns errors into exceptions.
 * An atomic_file creates a temporary beside its target, lends it out as a stream or a path, and
 * renames it over the target at commit. The paths of temporaries are also kept in a small table
 * shared with the signal handler, which unlinks them if the process is told to end.
 * install_signal_handlers comes first, since it also works out the mode that new files get.
 */
#include "sink.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "errors.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

// Temporary files to remove on a signal: fixed storage, so that the handler needs no
// allocation, and a flag per slot that it reads.
constexpr int slots = 8;
char temporary_paths[slots][PATH_MAX];
// volatile sig_atomic_t, since the handler may read a flag between any two steps of the program. A
// path counts only while its flag is set.
volatile sig_atomic_t slot_used[slots];

mode_t new_file_mode = 0644;

// Calls only functions allowed in a signal handler. The default action is restored and the signal
// raised again, so the parent process sees an end by that signal.
extern "C" void on_terminating_signal(int sig) {
  for (int i = 0; i < slots; ++i) {
    if (slot_used[i]) unlink(temporary_paths[i]);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// Returns -1 when the path is too long or every slot is taken; the file is then still written, but
// a signal leaves it behind. The path is copied before the flag is set, and both callers keep the
// signals blocked meanwhile.
int register_temporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < slots; ++i) {
    if (!slot_used[i]) {
      std::memcpy(temporary_paths[i], path.c_str(), path.size() + 1);
      slot_used[i] = 1;
      return i;
    }
  }
  return -1;
}

void unregister_temporary(int slot) {
  if (slot >= 0) slot_used[slot] = 0;
}

std::string reason(int error) { return std::strerror(error); }

}  // namespace

void install_signal_handlers() {
  // The mask can be read only by setting it, hence the second call to put it back. A mask of 022
  // gives new files 0644, one of 077 gives 0600.
  const mode_t mask = umask(0);
  umask(mask);
  new_file_mode = 0666 & ~mask;
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = on_terminating_signal;
  sigemptyset(&action.sa_mask);
  // Each of the three is held back while the handler runs for another, so the clean-up is not
  // interrupted by a second one.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

void write_stderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// ---- output ---------------------------------------------------------------------------

output::output(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), buffer_(std::size_t{1} << 16), capacity_(buffer_.size()) {}

output::~output() = default;

void output::write_all(const char* data, std::size_t n) {
  // After fail_with, a write with no bytes still passes, so flushing an empty buffer does not
  // throw.
  if (failed_errno_ && n > 0) throw failure("cannot write " + name_ + ": " + reason(failed_errno_));
  while (n > 0) {
    const ssize_t w = ::write(fd_, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EPIPE) throw pipe_closed{};
    if (w < 0) throw failure("cannot write " + name_ + ": " + reason(errno));
    // Without this a write that takes nothing would repeat for ever.
    if (w == 0) throw failure("cannot write " + name_ + ": nothing was written");
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

void output::flush() {
  const std::size_t n = used_;
  used_ = 0;  // a failed write leaves nothing to retry
  write_all(buffer_.data(), n);
}

// Empties the buffer before write() sends a text longer than the whole buffer directly, which
// keeps the bytes in order.
void output::make_room(std::size_t) { flush(); }

void output::write_through(std::string_view text) { write_all(text.data(), text.size()); }

void output::close() {
  flush();
  if (failed_errno_) {
    fd_ = -1;  // the descriptor is /dev/null's, standing in
    return;
  }
  const int fd = fd_;
  // Cleared before the close, so that a failed close is not tried again on a number that may by
  // then belong to another file.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
    if (errno == EPIPE) throw pipe_closed{};
    throw failure("cannot write " + name_ + ": " + reason(errno));
  }
}

// ---- atomic files ---------------------------------------------------------------------

namespace {

// The file a target names: a symbolic link is followed to the file it names.
std::string resolved(const std::string& target) {
  // Renaming onto a symbolic link would replace the link itself. A link that realpath cannot
  // resolve is returned as given.
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(target.c_str(), nullptr);
    if (real) {
      std::string r = real;
      std::free(real);
      return r;
    }
  }
  return target;
}

// "a/b.tif" gives "a", "b.tif" gives "." and "/b.tif" gives "/".
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void check_output_target(const std::string& target, const std::string& option) {
  if (target.empty()) throw input_error(option + " needs a file name, not an empty value");
  const std::string path = resolved(target);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      throw input_error(option + " " + quote(target) +
                        " is not a regular file; give a file to create or replace");
    }
  } else if (errno != ENOENT) {
    throw input_error(option + " " + quote(target) + ": " + reason(errno));
  }
  const std::string dir = directory_of(path);
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw input_error(option + " " + quote(target) + ": the directory " + quote(dir) +
                      " does not exist");
  }
  // Write and search permission on the directory are what count, since the temporary is created
  // there and the rename changes the directory.
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    throw input_error(option + " " + quote(target) + ": cannot create files in " + quote(dir) +
                      ": " + reason(errno));
  }
}

atomic_file::atomic_file(const std::string& target, const std::string& option)
    : target_(resolved(target)), option_(option) {
  check_output_target(target, option);
  const std::string dir = directory_of(target_);
  const std::size_t slash = target_.rfind('/');
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // In the target's own directory, because rename does not work across file systems:
  // "out/tide.tif" gives "out/.tide.tif.partial-" and six characters that mkstemp fills in.
  std::string pattern = dir + "/." + base + ".partial-XXXXXX";
  // Block the terminating signals while the temporary comes into being and is
  // registered, so that none can leave it behind.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &old);
  fd_ = mkstemp(pattern.data());
  // Kept now, because the calls before the message may change errno.
  const int error = errno;
  if (fd_ >= 0) slot_ = register_temporary(pattern);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd_ < 0) {
    throw failure("cannot create a file beside " + quote(target) + " (" + option +
                  "): " + reason(error));
  }
  temporary_ = pattern;
  // mkstemp creates the file with mode 0600; this gives it the mode of an ordinary new file.
  fchmod(fd_, new_file_mode);
}

// The slot is freed after the unlink, so the handler covers the temporary until it is gone.
atomic_file::~atomic_file() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) unlink(temporary_.c_str());
  unregister_temporary(slot_);
}

// Borrows the descriptor: an output does not close it when destroyed, so commit() or the
// destructor does.
output& atomic_file::stream() {
  if (!stream_) stream_ = std::make_unique<output>(fd_, quote(target_));
  return *stream_;
}

void atomic_file::commit() {
  const std::string what = "cannot write " + quote(target_) + " (" + option_ + ")";
  if (stream_) stream_->flush();
  // Synced before the rename, so that after a crash the target's name does not stand for data that
  // never reached the disk. EINVAL means the file does not support syncing.
  if (fsync(fd_) != 0 && errno != EINVAL) throw failure(what + ": " + reason(errno));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw failure(what + ": " + reason(errno));
  if (rename(temporary_.c_str(), target_.c_str()) != 0) throw failure(what + ": " + reason(errno));
  // Set last: an exception in any earlier step leaves the destructor to remove the temporary, with
  // the old target untouched.
  committed_ = true;
}

scratch_path::scratch_path(std::string path) : path_(std::move(path)) {
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &old);
  slot_ = register_temporary(path_);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

scratch_path::~scratch_path() {
  // The result is ignored, as the library may have removed the file already or never created it.
  unlink(path_.c_str());
  unregister_temporary(slot_);
}

}  // namespace orvadel::cli
