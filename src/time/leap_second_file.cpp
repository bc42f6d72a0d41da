#include "time/leap_second_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "time/utc_leap_seconds_table.hpp"

namespace orvadel::time {

namespace {

// The text of errno value e, without the shared buffer of strerror: the GNU strerror_r
// returns its text, the POSIX one fills the buffer.
[[maybe_unused]] const char* error_text(char* text, const char*) noexcept { return text; }
[[maybe_unused]] const char* error_text(int, const char* buffer) noexcept { return buffer; }

void refuse_system_error(leap_list_result& r, leap_list_status status, int e) noexcept {
  r.status = status;
  r.error_number = e;
  char buffer[96] = "unknown error";
  std::snprintf(r.message, sizeof r.message, "%s",
                error_text(strerror_r(e, buffer, sizeof buffer), buffer));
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
bool acceptable_file(leap_list_result& r, const struct stat& st) noexcept {
  if (S_ISDIR(st.st_mode)) {
    r.status = leap_list_status::not_regular_file;
    std::snprintf(r.message, sizeof r.message, "%s", "Is a directory");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = leap_list_status::not_regular_file;
    std::snprintf(r.message, sizeof r.message, "not a regular file (%s)", kind_of(st.st_mode));
    return false;
  }
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > leap_list_max_bytes) {
    r.status = leap_list_status::too_large;
    std::snprintf(r.message, sizeof r.message, "larger than %zu bytes (%lld bytes)",
                  leap_list_max_bytes, static_cast<long long>(st.st_size));
    return false;
  }
  return true;
}

}  // namespace

leap_list_result read_leap_second_list(const char* path) noexcept {
  leap_list_result r;
  if (path == nullptr) {
    refuse_system_error(r, leap_list_status::cannot_open, EINVAL);
    return r;
  }
  // The kind and size first, so that a FIFO, a device or a huge file is not even opened;
  // then the same checks on what was opened.
  struct stat st;
  if (::stat(path, &st) != 0) {
    refuse_system_error(r, leap_list_status::cannot_open, errno);
    return r;
  }
  if (!acceptable_file(r, st)) return r;
  // O_NONBLOCK: should a FIFO take the file's place meanwhile, opening it does not wait
  // for a writer (and the check below refuses it).
  const descriptor file{::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) {
    refuse_system_error(r, leap_list_status::cannot_open, errno);
    return r;
  }
  if (::fstat(file.fd, &st) != 0) {
    refuse_system_error(r, leap_list_status::read_error, errno);
    return r;
  }
  if (!acceptable_file(r, st)) return r;

  leap_list_parser parser;  // refuses the text once it passes the size limit
  char block[4096];
  while (!parser.failed()) {
    const ssize_t n = ::read(file.fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      refuse_system_error(r, leap_list_status::read_error, errno);
      return r;
    }
    if (n == 0) break;
    parser.feed(std::string_view(block, static_cast<std::size_t>(n)));
  }
  return parser.finish();
}

chosen_utc_leap_table choose_utc_leap_table(const char* list_path) noexcept {
  const utc_leap_table& builtin = builtin_utc_leap_seconds;
  chosen_utc_leap_table chosen;
  chosen.table = builtin;
  if (list_path == nullptr) return chosen;

  const leap_list_result list = read_leap_second_list(list_path);
  chosen.list_status = list.status;
  if (list.status != leap_list_status::ok) return chosen;
  if (list.table.expiry_mjd <= builtin.expiry_mjd) {
    chosen.choice = leap_table_choice::builtin_newer;
    return chosen;
  }
  // A newer list holds every entry of the built-in table, and no other entry before the
  // built-in expiry: one that contradicts a published leap second is not believed.
  bool agrees = list.table.count >= builtin.count;
  for (std::size_t i = 0; agrees && i < list.table.count; ++i) {
    const utc_leap_entry& e = list.table.entries[i];
    if (i < builtin.count) {
      agrees = e.mjd == builtin.entries[i].mjd &&
               e.tai_minus_utc_s == builtin.entries[i].tai_minus_utc_s;
    } else {
      agrees = e.mjd >= builtin.expiry_mjd;
    }
  }
  if (!agrees) {
    chosen.choice = leap_table_choice::list_disagrees;
    return chosen;
  }
  chosen.table = list.table;
  chosen.choice = leap_table_choice::list_newer;
  return chosen;
}

}  // namespace orvadel::time
