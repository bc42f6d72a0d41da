#include "time/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace orvadel::time {

namespace {

// The text of errno value e, without the shared buffer of strerror: the GNU strerror_r
// returns its text, the POSIX one fills the buffer.
[[maybe_unused]] const char* error_text(char* text, const char*) noexcept { return text; }
[[maybe_unused]] const char* error_text(int, const char* buffer) noexcept { return buffer; }

file_fault system_fault(file_fault_kind kind, int e) noexcept {
  file_fault f;
  f.kind = kind;
  f.error_number = e;
  char buffer[96] = "unknown error";
  std::snprintf(f.message, sizeof f.message, "%s",
                error_text(strerror_r(e, buffer, sizeof buffer), buffer));
  return f;
}

// Closes a descriptor on every way out.
struct descriptor {
  int fd;
  ~descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

const char* kind_of(mode_t mode) noexcept {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

// Refuses what is not a regular file of acceptable size; true when st is one.
bool acceptable_file(file_fault& f, const struct stat& st, std::size_t max_bytes) noexcept {
  if (S_ISDIR(st.st_mode)) {
    f.kind = file_fault_kind::not_regular_file;
    std::snprintf(f.message, sizeof f.message, "%s", "Is a directory");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    f.kind = file_fault_kind::not_regular_file;
    std::snprintf(f.message, sizeof f.message, "not a regular file (%s)", kind_of(st.st_mode));
    return false;
  }
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    f.kind = file_fault_kind::too_large;
    std::snprintf(f.message, sizeof f.message, "larger than %zu bytes (%lld bytes)", max_bytes,
                  static_cast<long long>(st.st_size));
    return false;
  }
  return true;
}

}  // namespace

file_fault read_regular_file(const char* path, std::size_t max_bytes,
                             bool (*feed)(void* context, std::string_view block),
                             void* context) noexcept {
  if (path == nullptr) return system_fault(file_fault_kind::cannot_open, EINVAL);
  // The kind and size first, so that a FIFO, a device or a huge file is not even opened;
  // then the same checks on what was opened.
  struct stat st;
  if (::stat(path, &st) != 0) return system_fault(file_fault_kind::cannot_open, errno);
  file_fault f;
  if (!acceptable_file(f, st, max_bytes)) return f;
  // O_NONBLOCK: should a FIFO take the file's place meanwhile, opening it does not wait
  // for a writer (and the check below refuses it).
  const descriptor file{::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return system_fault(file_fault_kind::cannot_open, errno);
  if (::fstat(file.fd, &st) != 0) return system_fault(file_fault_kind::read_error, errno);
  if (!acceptable_file(f, st, max_bytes)) return f;

  char block[16384];
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(file.fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_fault(file_fault_kind::read_error, errno);
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    if (total > max_bytes) {
      f.kind = file_fault_kind::too_large;
      std::snprintf(f.message, sizeof f.message, "larger than %zu bytes", max_bytes);
      return f;
    }
    if (!feed(context, std::string_view(block, static_cast<std::size_t>(n)))) break;
  }
  return f;
}

}  // namespace orvadel::time
